// The scene files, positions and sounds level 3 names, in one place for the level's sources.
#pragma once

namespace level3 {

inline constexpr const char* kSceneFile = "GamePlaySceneRingMaking.csb";
inline constexpr const char* kPopupFile = "popups2/ringMakingpopUp.csb";
inline constexpr const char* kBoyFile = "boySkeleton.csb";

inline constexpr const char* kClick = "selection.mp3";
inline constexpr const char* kWrongTap = "wrong_tap1.mp3";
inline constexpr const char* kPopupCome = "popup-come.mp3";
inline constexpr const char* kOpening = "dressup/s-start.mp3";
inline constexpr const char* kPopupSound = "popupSounds/ring-making/popup.mp3";
inline constexpr const char* kStartVoice = "ring-making/speaking/start.mp3";
inline constexpr const char* kWeldVoice = "ring-making/speaking/when-2nd-accesory-use.mp3";
inline constexpr const char* kPaintVoice = "ring-making/speaking/paint-colour.mp3";
inline constexpr const char* kSparkVoice = "ring-making/speaking/when-spark-done.mp3";
inline constexpr const char* kHammerSound = "ring-making/hammer.mp3";
inline constexpr const char* kWeldSound = "ring-making/2nd-accesory.mp3";
inline constexpr const char* kRubSound = "ring-making/shinner-cleaning.mp3";
inline constexpr const char* kTreatment = "treatment_board.mp3";

// Where the brush and the diamond go back to when they are let go.
inline constexpr float kBrushRestX = 224.44f;
inline constexpr float kBrushRestY = 151.45f;
inline constexpr float kDiamondRestX = 148.74f;
inline constexpr float kDiamondRestY = 84.09f;

// The ring is painted once "ringColored" reaches this opacity, one step per brush move.
inline constexpr int kPaintedOpacity = 240;

}  // namespace level3
