// Progress bars: the visible fraction of a sprite, cut along the axes that change.
#include "engine/scene/ProgressBar.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/scene/DrawList.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The visible span [min, max] of one axis as fractions of its length.
struct Span {
    float min, max;
};

Span visibleSpan(float midpoint, float rate, float fraction) {
    // An axis that does not change shows in full; one that changes fully shows `fraction`.
    float length = 1 - rate * (1 - fraction);
    float min = midpoint * (1 - length);
    return {min, min + length};
}

std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

}  // namespace

ProgressBar::ProgressBar() {
    setAnchorPoint({0.5f, 0.5f});
}
ProgressBar::~ProgressBar() = default;

ProgressBar* ProgressBar::create(Sprite* sprite) {
    return createNode<ProgressBar>(sprite);
}

ProgressBar* ProgressBar::create(const std::string& name) {
    return create(Sprite::create(name));
}

bool ProgressBar::init() {
    return true;
}

bool ProgressBar::init(Sprite* sprite) {
    setSprite(sprite);
    return true;
}

void ProgressBar::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->contentSize() : Size{});
}

void ProgressBar::setMidpoint(Vec2 midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressBar::setBarChangeRate(Vec2 rate) {
    changeRate_ = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressBar::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

Rect ProgressBar::visibleRect() const {
    float fraction = percentage_ / 100.0f;
    Vec2 from = reverse_ ? Vec2{1 - midpoint_.x, 1 - midpoint_.y} : midpoint_;
    Span x = visibleSpan(from.x, changeRate_.x, fraction);
    Span y = visibleSpan(from.y, changeRate_.y, fraction);
    Size size = contentSize();
    return {x.min * size.width, y.min * size.height, (x.max - x.min) * size.width,
            (y.max - y.min) * size.height};
}

void ProgressBar::draw(DrawList& list, const AffineTransform& world, float opacity) {
    Texture* texture = sprite_ ? sprite_->texture() : nullptr;
    Size size = contentSize();
    if (!texture || opacity <= 0 || size.width <= 0 || size.height <= 0)
        return;
    Rect visible = visibleRect();
    if (visible.size.width <= 0 || visible.size.height <= 0)
        return;

    // Carry the visible part into the sprite's texture rectangle. Texture rows run top to
    // bottom, so the node's top edge is the rectangle's first row; a flipped sprite reads its
    // columns (or rows) mirrored, which appendTexturedQuad then swaps back.
    Rect source = sprite_->textureRect();
    float fx0 = visible.minX() / size.width, fx1 = visible.maxX() / size.width;
    float fy0 = visible.minY() / size.height, fy1 = visible.maxY() / size.height;
    if (sprite_->isFlippedX())
        std::tie(fx0, fx1) = std::pair{1 - fx1, 1 - fx0};
    if (sprite_->isFlippedY())
        std::tie(fy0, fy1) = std::pair{1 - fy1, 1 - fy0};
    Rect trimmed{source.minX() + fx0 * source.size.width,
                 source.minY() + (1 - fy1) * source.size.height, (fx1 - fx0) * source.size.width,
                 (fy1 - fy0) * source.size.height};

    Color3 own = color(), pictured = sprite_->color();
    Color3 tint{multiply(own.r, pictured.r), multiply(own.g, pictured.g),
                multiply(own.b, pictured.b)};
    float alpha = opacity * static_cast<float>(sprite_->opacity()) / 255.0f;
    AffineTransform at = world * AffineTransform::translation(visible.minX(), visible.minY());
    appendTexturedQuad(list, texture, trimmed, visible.size, at, alpha, tint, globalZOrder(),
                       sprite_->isFlippedX(), sprite_->isFlippedY());
}

}  // namespace engine
