// The sounds, clips and places of level 8 that both of its source files name.
#pragma once

#include <array>
#include <cstddef>

#include "engine/base/Geometry.h"

namespace level8 {

inline constexpr const char* kSceneFile = "weddingScene.csb";

inline constexpr const char* kSelection = "selection.mp3";
inline constexpr const char* kCompletion = "completion.mp3";
inline constexpr const char* kPopupComes = "popup-come.mp3";

// Where the pointer stands over the shutter (hidden while the camera works).
inline constexpr engine::Vec2 kPointerAtShutter{611.55f, 310.86f};

// The root timeline's frame that holds the cracker still while it is pulled.
inline constexpr int kCrackerHeldFrame = 610;

// Bounds-checked reads of the per-index flags and nodes: the index keeps its last value
// between phases (2 after the strings, before the rings), and a step tested with an index past
// its group is simply not armed.
template <class T, std::size_t N>
T* nodeAt(const std::array<T*, N>& nodes, int i) {
    return i >= 0 && i < static_cast<int>(N) ? nodes[i] : nullptr;
}
template <std::size_t N>
bool armedAt(const std::array<bool, N>& flags, int i) {
    return i >= 0 && i < static_cast<int>(N) && flags[i];
}

}  // namespace level8
