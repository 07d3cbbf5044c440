// The sounds and places of level 10 that more than one of its source files names, and the
// bounds-checked group reads and writes its steps use.
#pragma once

#include "engine/base/Geometry.h"
#include "levels/frame/IndexedGroups.h"
#include "levels/frame/SharedLevelSounds.h"

namespace level10 {

inline constexpr const char* kSceneFile = "travellingScene.csb";

using storySounds::kCompletion;
using storySounds::kPopupComes;
using storySounds::kSelection;
inline constexpr const char* kUselessNut = "ship-cleaning/speaking/through-useles-nut.mp3";

inline constexpr engine::Vec2 kHintAway{1100, 1100};
inline constexpr engine::Vec2 kTowelHome{53.46f, 449.98f};

// The index runs on from one phase to the next (6 after the wheel's parts), so the groups are
// read and armed through the bounds-checked helpers.
using indexedGroups::arm;
using indexedGroups::armedAt;
using indexedGroups::nodeAt;
using indexedGroups::numbered;

}  // namespace level10
