// The sounds, files and places of level 9 that both of its source files name, and the
// bounds-checked reads of its per-index flags and nodes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/base/Geometry.h"

namespace level9 {

inline constexpr const char* kSceneFile = "plantingScene.csb";

inline constexpr const char* kSelection = "selection.mp3";
inline constexpr const char* kCompletion = "completion.mp3";
inline constexpr const char* kPopupComes = "popup-come.mp3";
inline constexpr const char* kMudDigging = "planting-scene/mud-digging.mp3";
inline constexpr const char* kSeedPouring = "planting-scene/seed-pouring.mp3";
inline constexpr const char* kShower = "shower.mp3";
inline constexpr const char* kShowCrops = "planting-scene/show-crops.mp3";
inline constexpr const char* kDecoration = "planting-scene/decoration.mp3";

// Where the hint hand waits when it points at nothing.
inline constexpr engine::Vec2 kHintAway{1100, 1100};
// Where a dragged ribbon or tag has the hint hand point: the flower.
inline constexpr engine::Vec2 kHintAtFlower{385, 284.7f};

// The index keeps its last value from one phase to the next, so a step is tested with whatever
// it holds: an index past the step's group arms nothing and names no node.
template <class T, std::size_t N>
T* nodeAt(const std::array<T*, N>& nodes, int i) {
    return i >= 0 && i < static_cast<int>(N) ? nodes[i] : nullptr;
}
template <std::size_t N>
bool armedAt(const std::array<bool, N>& flags, int i) {
    return i >= 0 && i < static_cast<int>(N) && flags[i];
}

inline std::string numbered(const char* name, int n) {
    return name + std::to_string(n);
}

}  // namespace level9
