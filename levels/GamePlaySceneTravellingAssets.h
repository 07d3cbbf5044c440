// The sounds and places of level 10 that more than one of its source files names, and the
// bounds-checked reads of its per-index flags and nodes.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/base/Geometry.h"

namespace level10 {

inline constexpr const char* kSceneFile = "travellingScene.csb";

inline constexpr const char* kSelection = "selection.mp3";
inline constexpr const char* kCompletion = "completion.mp3";
inline constexpr const char* kPopupComes = "popup-come.mp3";
inline constexpr const char* kUselessNut = "ship-cleaning/speaking/through-useles-nut.mp3";

inline constexpr engine::Vec2 kHintAway{1100, 1100};
inline constexpr engine::Vec2 kTowelHome{53.46f, 449.98f};

// The index runs on from one phase to the next (6 after the wheel's parts), so a step is tested
// with whatever it holds: an index past the step's group arms nothing and names no node.
template <class T, std::size_t N>
T* nodeAt(const std::array<T*, N>& nodes, int i) {
    return i >= 0 && i < static_cast<int>(N) ? nodes[i] : nullptr;
}
template <std::size_t N>
bool armedAt(const std::array<bool, N>& flags, int i) {
    return i >= 0 && i < static_cast<int>(N) && flags[i];
}
template <std::size_t N>
void arm(std::array<bool, N>& flags, int i) {
    if (i >= 0 && i < static_cast<int>(N))
        flags[i] = true;
}

inline std::string numbered(const char* name, int n) {
    return name + std::to_string(n);
}

}  // namespace level10
