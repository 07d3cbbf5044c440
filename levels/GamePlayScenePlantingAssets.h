// The sounds, files and places of level 9 that both of its source files name, and the
// bounds-checked group reads its steps use.
#pragma once

#include "engine/base/Geometry.h"
#include "levels/frame/IndexedGroups.h"
#include "levels/frame/SharedLevelSounds.h"

namespace level9 {

inline constexpr const char* kSceneFile = "plantingScene.csb";

using storySounds::kCompletion;
using storySounds::kPopupComes;
using storySounds::kSelection;
inline constexpr const char* kMudDigging = "planting-scene/mud-digging.mp3";
inline constexpr const char* kSeedPouring = "planting-scene/seed-pouring.mp3";
inline constexpr const char* kShower = "shower.mp3";
inline constexpr const char* kShowCrops = "planting-scene/show-crops.mp3";
inline constexpr const char* kDecoration = "planting-scene/decoration.mp3";

// Where the hint hand waits when it points at nothing.
inline constexpr engine::Vec2 kHintAway{1100, 1100};
// Where a dragged ribbon or tag has the hint hand point: the flower.
inline constexpr engine::Vec2 kHintAtFlower{385, 284.7f};

using indexedGroups::armedAt;
using indexedGroups::nodeAt;
using indexedGroups::numbered;

}  // namespace level9
