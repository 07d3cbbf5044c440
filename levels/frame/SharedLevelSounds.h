// The short sounds that levels 4, 8, 9 and 10 all play: a tap taken, a step completed and a
// popup arriving.
#pragma once

namespace storySounds {

inline constexpr const char* kSelection = "selection.mp3";
inline constexpr const char* kCompletion = "completion.mp3";
inline constexpr const char* kPopupComes = "popup-come.mp3";

}  // namespace storySounds
