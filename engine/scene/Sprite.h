// A sprite: a node that shows a picture, or a part of one.
//
// A missing picture is a content error and leaves an empty sprite (no texture, size 0) that the
// game can still position, hide and swap like any other.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

class Sprite : public Node {
public:
    // A sprite showing the picture file `name` (found through the search paths).
    static Sprite* create(const std::string& name);
    // A sprite showing the rectangle `rect` (texture pixels, origin top left) of `name`.
    static Sprite* create(const std::string& name, const Rect& rect);
    static Sprite* createEmpty();
    static Sprite* createWithTexture(Texture* texture);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool init(const std::string& name);
    bool init(const std::string& name, const Rect& rect);
    bool init(Texture* texture);

    // Swaps the picture; the content size becomes the new picture's size.
    void setTexture(const std::string& name);
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    // The picture file shown (empty when none).
    const std::string& pictureName() const { return pictureName_; }

    // Shows part of the picture; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    Rect textureRect() const { return rect_; }

    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(DrawList& list, const AffineTransform& world, float opacity) override;

private:
    RefPtr<Texture> texture_;
    std::string pictureName_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

// Appends a textured quad covering `size` in node space with texture rectangle `rect`.
void appendTexturedQuad(DrawList& list, Texture* texture, const Rect& rect, Size size,
                        const AffineTransform& world, float opacity, Color3 color, float globalZ,
                        bool flipX = false, bool flipY = false);

}  // namespace engine
