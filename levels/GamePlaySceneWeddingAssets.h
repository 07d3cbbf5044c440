// The sounds, clips and places of level 8 that both of its source files name.
#pragma once

#include "engine/base/Geometry.h"
#include "levels/frame/IndexedGroups.h"
#include "levels/frame/SharedLevelSounds.h"

namespace level8 {

inline constexpr const char* kSceneFile = "weddingScene.csb";

using storySounds::kCompletion;
using storySounds::kPopupComes;
using storySounds::kSelection;

// Where the pointer stands over the shutter (hidden while the camera works).
inline constexpr engine::Vec2 kPointerAtShutter{611.55f, 310.86f};

// The root timeline's frame that holds the cracker still while it is pulled.
inline constexpr int kCrackerHeldFrame = 610;

// The index keeps its last value between phases (2 after the strings, before the rings), so the
// groups are read through the bounds-checked helpers.
using indexedGroups::armedAt;
using indexedGroups::nodeAt;

}  // namespace level8
