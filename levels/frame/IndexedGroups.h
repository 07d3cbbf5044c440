// Bounds-checked groups of a level's numbered things: the row the story counts 1 to N, and the
// reads and writes of per-index flags and nodes that a step's running index may overrun.
#pragma once

#include <array>
#include <cstddef>
#include <string>

// A fixed row of N things that the story numbers 1 to N ("Item1" to "Item5", "L1" to "L3"), so
// that a level's steps can say items[5] as the story does. A number outside 1..N reads as a
// default value and what is written to it is dropped, so a wrong number can never reach past the
// row.
template <class T, std::size_t N>
class NumberedRow {
public:
    static constexpr int kCount = static_cast<int>(N);

    T& operator[](int n) {
        if (n < 1 || n > kCount) {
            spare_ = T{};
            return spare_;
        }
        return slots_[static_cast<std::size_t>(n - 1)];
    }
    const T& operator[](int n) const {
        static const T kNone{};
        return (n < 1 || n > kCount) ? kNone : slots_[static_cast<std::size_t>(n - 1)];
    }

    // Sets every slot to `value`.
    void fill(const T& value) { slots_.fill(value); }

    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::array<T, N> slots_{};
    T spare_{};
};

namespace indexedGroups {

// A level's index keeps its last value from one phase to the next, so a step is tested with
// whatever it holds: an index past the step's group arms nothing and names no node.

// The node at `i`, or nullptr when `i` is outside the group.
template <class T, std::size_t N>
T* nodeAt(const std::array<T*, N>& nodes, int i) {
    return i >= 0 && i < static_cast<int>(N) ? nodes[i] : nullptr;
}
// Whether the flag at `i` is set; false when `i` is outside the group.
template <std::size_t N>
bool armedAt(const std::array<bool, N>& flags, int i) {
    return i >= 0 && i < static_cast<int>(N) && flags[i];
}
// Sets the flag at `i`; does nothing when `i` is outside the group.
template <std::size_t N>
void arm(std::array<bool, N>& flags, int i) {
    if (i >= 0 && i < static_cast<int>(N))
        flags[i] = true;
}

// `name` followed by `n` in decimal, as the scene files number their nodes ("seed" 3 -> "seed3").
inline std::string numbered(const char* name, int n) {
    return name + std::to_string(n);
}

}  // namespace indexedGroups
