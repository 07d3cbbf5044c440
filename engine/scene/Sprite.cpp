// Sprites and the textured quad every picture-drawing node uses.
#include "engine/scene/Sprite.h"

#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/DrawList.h"

namespace engine {

// Holds a texture and a rectangle of it in texture pixels, and turns them into one quad on the
// draw list. The setters update the rectangle and the content size together, so a picture starts
// at its natural size. draw() passes both on separately, so changing only the content size
// afterwards stretches the picture rather than cropping it.
Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}
Sprite::~Sprite() = default;

Sprite* Sprite::create(const std::string& name) {
    return createNode<Sprite>(name);
}
Sprite* Sprite::create(const std::string& name, const Rect& rect) {
    return createNode<Sprite>(name, rect);
}
Sprite* Sprite::createEmpty() {
    return createNode<Sprite>();
}
Sprite* Sprite::createWithTexture(Texture* texture) {
    return createNode<Sprite>(texture);
}

bool Sprite::init() {
    return true;
}

bool Sprite::init(const std::string& name) {
    setTexture(name);
    return true;
}

bool Sprite::init(const std::string& name, const Rect& rect) {
    setTexture(name);
    // This must follow setTexture(), which resets the rectangle to the whole picture.
    setTextureRect(rect);
    return true;
}

bool Sprite::init(Texture* texture) {
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& name) {
    // The name is kept even if no texture comes back, so pictureName() alone does not prove that a
    // picture is loaded.
    pictureName_ = name;
    Texture* texture = TextureCache::instance().addImage(name);
    texture_ = texture;
    rect_ = texture ? Rect{0, 0, texture->size().width, texture->size().height} : Rect{};
    setContentSize(rect_.size);
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    pictureName_ = texture ? texture->name() : std::string();
    rect_ = texture ? Rect{0, 0, texture->size().width, texture->size().height} : Rect{};
    setContentSize(rect_.size);
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(DrawList& list, const AffineTransform& world, float opacity) {
    if (!texture_ || opacity <= 0)
        return;
    appendTexturedQuad(list, texture_.get(), rect_, contentSize(), world, opacity, color(),
                       globalZOrder(), flipX_, flipY_);
}

void appendTexturedQuad(DrawList& list, Texture* texture, const Rect& rect, Size size,
                        const AffineTransform& world, float opacity, Color3 color, float globalZ,
                        bool flipX, bool flipY) {
    float tw = texture ? texture->size().width : 1, th = texture ? texture->size().height : 1;
    // Pixels become fractions of the texture: in one 64 wide, a rectangle at x 16 with width 32
    // spans u 0.25 to 0.75. A null texture divides by 1, leaving the values unscaled.
    float u0 = rect.minX() / tw, u1 = rect.maxX() / tw;
    // Texture rows run top to bottom; node space runs bottom to top.
    float vTop = rect.minY() / th, vBottom = rect.maxY() / th;
    // Swapping coordinates mirrors the picture inside the same box, as the corner positions stay
    // put.
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(vTop, vBottom);
    // Adding a half rounds to nearest: 0.5 gives 128 and 1 gives 255. Opacity must stay within 0
    // to 1 to fit the byte.
    auto alpha = static_cast<std::uint8_t>(opacity * 255.0f + 0.5f);
    DrawVertex corners[4];
    // Corners run bottom left, bottom right, top left, top right; us and vs must keep this order.
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(local[i]);
        corners[i].x = p.x;
        corners[i].y = p.y;
        corners[i].r = color.r;
        corners[i].g = color.g;
        corners[i].b = color.b;
        corners[i].a = alpha;
        corners[i].u = us[i];
        corners[i].v = vs[i];
    }
    list.addQuad(texture, globalZ, corners);
}

}  // namespace engine
