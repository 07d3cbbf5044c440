// The sounds, clips and files of level 1 that more than one of its source files names.
#pragma once

namespace level1 {

inline constexpr const char* kSceneFile = "GamePlayScene1.csb";
inline constexpr const char* kFairyFile = "fairy.csb";

inline constexpr const char* kMachineMoves = "first-level-invitation/movement-of-machine.mp3";
inline constexpr const char* kFairyComes = "first-level-invitation/fairy-come.mp3";
inline constexpr const char* kLiquid =
    "first-level-invitation/insert-liquid-while-paste-making.mp3";
inline constexpr const char* kItemsOnPlace = "first-level-invitation/put-items-on-place.mp3";
inline constexpr const char* kDoorOpens = "sounds/first-day-at-school/door-open.mp3";
inline constexpr const char* kCompletion = "sounds/completion.mp3";
inline constexpr const char* kSelection = "selection.mp3";

inline constexpr const char* kVoiceStart = "first-level-invitation/speaking/start.mp3";
inline constexpr const char* kVoice1 = "first-level-invitation/speaking/1.mp3";
inline constexpr const char* kVoice3 = "first-level-invitation/speaking/3.mp3";
inline constexpr const char* kVoice4 = "first-level-invitation/speaking/4.mp3";

// The fairies' clips.
inline constexpr const char* kFlying = "flying";
inline constexpr const char* kWorking = "working";
// The machines' clip that brings their fairy in (so spelt in the scene files).
inline constexpr const char* kFairyComeClip = "fairtCome";
// The girl's clip between the others.
inline constexpr const char* kBreath = "breath";

// The hint hands' shakes: up and down for the hands above a target, sideways for the chair's.
inline constexpr float kHandShakeSeconds = 0.3f;

}  // namespace level1
