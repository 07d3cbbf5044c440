// A colour layer: a layer that fills its content size with one flat colour.
//
// The colour's alpha becomes the node's opacity, so fades and parent opacity work on it like on
// any other node.
#pragma once

#include <cstdint>

#include "engine/scene/Layer.h"

namespace engine {

// An 8-bit colour with alpha.
struct Color4 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4&) const = default;
};

class ColorLayer : public Layer {
public:
    // A layer of `color` covering the visible size. Never null.
    static ColorLayer* create(Color4 color);
    // A layer of `color` covering `size` (design points) from its origin. Never null.
    static ColorLayer* create(Color4 color, Size size);

    bool init(Color4 color, Size size);

    // The colour with the node's opacity as alpha.
    Color4 colorWithAlpha() const;

    void draw(DrawList& list, const AffineTransform& world, float opacity) override;
};

}  // namespace engine
