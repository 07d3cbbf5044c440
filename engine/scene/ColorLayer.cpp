// Flat colour layers.
#include "engine/scene/ColorLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Makes layers that hold their colour as ordinary node colour and opacity, then draws them as one
// untextured quad over the content size.
ColorLayer* ColorLayer::create(Color4 color) {
    return create(color, Director::instance().visibleSize());
}

ColorLayer* ColorLayer::create(Color4 color, Size size) {
    return createNode<ColorLayer>(color, size);
}

bool ColorLayer::init(Color4 color, Size size) {
    setColor(Color3{color.r, color.g, color.b});
    // Alpha lives only in the node's opacity, so a later setOpacity also changes what
    // colorWithAlpha returns.
    setOpacity(color.a);
    setContentSize(size);
    return true;
}

Color4 ColorLayer::colorWithAlpha() const {
    Color3 c = color();
    return Color4{c.r, c.g, c.b, opacity()};
}

void ColorLayer::draw(DrawList& list, const AffineTransform& world, float opacity) {
    Size size = contentSize();
    // This opacity already includes the parents' and the layer's own: alpha 128 under an opaque
    // parent arrives as about 0.502.
    if (opacity <= 0 || size.width <= 0 || size.height <= 0)
        return;
    // No texture: the renderer fills the quad with the vertex colour.
    appendTexturedQuad(list, nullptr, Rect{0, 0, 1, 1}, size, world, opacity, color(),
                       globalZOrder());
}

}  // namespace engine
