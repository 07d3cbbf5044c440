// A fixed row of N things that the story numbers 1 to N ("Item1" to "Item5", "L1" to "L3"), used
// by levels 4 and 5 so that their steps can say items[5] as the story does.
#pragma once

#include <array>
#include <cstddef>

// Slots 1..N. A number outside 1..N reads as a default value and what is written to it is
// dropped, so a wrong number can never reach past the row.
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
