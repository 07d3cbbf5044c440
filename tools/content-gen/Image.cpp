// Source-over blending in straight alpha.
#include "tools/content-gen/Image.h"

#include <algorithm>

namespace contentgen {

// Mixes a colour or a whole picture into the image, weighting both colours by alpha and dividing
// by the combined alpha. Half-covered opaque white over opaque black gives 127.5, stored as 128.
// blend skips a source without alpha, which also keeps that divisor above zero.
void Image::blend(int x, int y, Rgba color, float coverage) {
    float srcA = std::clamp(coverage, 0.0f, 1.0f) * (color.a / 255.0f);
    if (srcA <= 0.0f)
        return;
    Rgba& dst = at(x, y);
    float dstA = dst.a / 255.0f;
    float outA = srcA + dstA * (1.0f - srcA);
    auto channel = [&](std::uint8_t s, std::uint8_t d) {
        float value = (s * srcA + d * dstA * (1.0f - srcA)) / outA;
        return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    };
    dst = Rgba{channel(color.r, dst.r), channel(color.g, dst.g), channel(color.b, dst.b),
               static_cast<std::uint8_t>(std::clamp(outA * 255.0f + 0.5f, 0.0f, 255.0f))};
}

void Image::blendImage(const Image& top, int x, int y) {
    for (int ty = 0; ty < top.height; ++ty) {
        int dy = y + ty;
        // Rows outside the image are skipped, so y may be negative: with y = -2, drawing starts at
        // row 2 of top.
        if (dy < 0 || dy >= height)
            continue;
        for (int tx = 0; tx < top.width; ++tx) {
            int dx = x + tx;
            if (dx < 0 || dx >= width)
                continue;
            blend(dx, dy, top.at(tx, ty), 1.0f);
        }
    }
}

}  // namespace contentgen
