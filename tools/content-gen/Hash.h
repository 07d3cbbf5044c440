// Stable 64-bit hashing for recipe keys and per-name variation.
//
// FNV-1a: stable across runs and machines, so the build index and each placeholder's "random"
// variation stay the same from one build to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace contentgen {

inline std::uint64_t hashText(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Sixteen lower-case hex digits.
std::string hexHash(std::uint64_t hash);

// A small deterministic generator (splitmix64) seeded from a name, for variations that must not
// change between builds.
class NameRandom {
public:
    explicit NameRandom(std::string_view name) : state_(hashText(name)) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * unit(); }
    // Uniform integer in [0, count).
    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t state_;
};

}  // namespace contentgen
