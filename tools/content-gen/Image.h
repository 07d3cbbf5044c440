// A straight-alpha RGBA picture in memory, and source-over blending onto it.
#pragma once

#include <vector>

#include "tools/content-gen/Color.h"

namespace contentgen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row by row from the top, width * height

    Image() = default;
    Image(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // Lays `color`, weighted by `coverage` (0 to 1) and its own alpha, over the pixel.
    void blend(int x, int y, Rgba color, float coverage);
    // Lays `top` over this image with its top-left corner at (x, y); parts outside are dropped.
    void blendImage(const Image& top, int x, int y);
};

}  // namespace contentgen
