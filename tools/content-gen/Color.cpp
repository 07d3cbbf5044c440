// Colour parsing and the small colour helpers of the picture recipes.
#include "tools/content-gen/Color.h"

#include <cstdio>

namespace contentgen {

namespace {

// Converts manifest colour text to bytes and back, and derives values from them. parseColor passes
// each character to hexDigit, whose -1 marks one that is no hex digit and rejects the whole text.
// Two digits, or one doubled digit, then make a channel, and alpha stays 255 unless eight digits
// were given.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Rgba> parseColor(std::string_view text) {
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    text.remove_prefix(1);
    int digits[8];
    // Must come before the loop, which would otherwise write past the eight slots of digits.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        digits[i] = hexDigit(text[i]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    auto pair = [&](int i) { return static_cast<std::uint8_t>(digits[i] * 16 + digits[i + 1]); };
    // Times 17 doubles the digit: "a" is 10, and 10 * 17 = 170 = 0xaa.
    auto single = [&](int i) { return static_cast<std::uint8_t>(digits[i] * 17); };
    if (text.size() == 3)
        return Rgba{single(0), single(1), single(2), 255};
    Rgba color{pair(0), pair(2), pair(4), 255};
    if (text.size() == 8)
        color.a = pair(6);
    return color;
}

std::string colorText(Rgba color) {
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", color.r, color.g, color.b, color.a);
    return text;
}

double luminance(Rgba color) {
    return (0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b) / 255.0;
}

Rgba darker(Rgba color, double factor) {
    auto scale = [&](std::uint8_t v) {
        // Adding 0.5 rounds to nearest: 255 at factor 0.5 is 127.5, stored as 128. A factor
        // outside 0 to 1 can leave the byte range.
        return static_cast<std::uint8_t>(v * (1.0 - factor) + 0.5);
    };
    return Rgba{scale(color.r), scale(color.g), scale(color.b), color.a};
}

}  // namespace contentgen
