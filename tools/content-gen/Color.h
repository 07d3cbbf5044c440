// Colours of the picture manifest: "#rgb", "#rrggbb" or "#rrggbbaa" text to straight RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace contentgen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool operator==(const Rgba&) const = default;
};

// Parses "#rgb", "#rrggbb" or "#rrggbbaa" (hex digits of either case); nullopt for anything else.
std::optional<Rgba> parseColor(std::string_view text);

// "#rrggbbaa", the form recipe keys use.
std::string colorText(Rgba color);

// Relative luminance from 0 (black) to 1 (white), for picking a readable label colour.
double luminance(Rgba color);

// The colour scaled toward black by `factor` (0 keeps it, 1 gives black); alpha kept.
Rgba darker(Rgba color, double factor);

}  // namespace contentgen
