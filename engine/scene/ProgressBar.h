// A progress bar: a node that shows a growing or shrinking part of a sprite's picture.
//
// The bar has the sprite's size and draws only the visible fraction of it, with the texture
// coordinates trimmed to match, so the picture is cut rather than squeezed. The midpoint says
// where the bar grows from and the change rate which axes grow: midpoint (0, 0.5) with rate
// (1, 0) fills from the left edge to the right one as the percentage goes from 0 to 100.
#pragma once

#include "engine/action/PercentageNode.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// The progress action (ProgressFromTo) drives it through PercentageNode.
class ProgressBar : public Node, public PercentageNode {
public:
    // Only bars are drawn; a radial sweep is not offered.
    enum class Type { Bar };

    // A bar showing `sprite` (retained; it is not added to the tree). A null sprite gives a bar
    // that draws nothing. Never null.
    static ProgressBar* create(Sprite* sprite);
    // A bar showing the picture file `name`; a missing picture is a content error and gives a
    // bar that draws nothing. Never null.
    static ProgressBar* create(const std::string& name);

    ProgressBar();
    ~ProgressBar() override;
    bool init() override;
    bool init(Sprite* sprite);

    // Swaps the sprite; the content size becomes the sprite's.
    void setSprite(Sprite* sprite);
    Sprite* sprite() const { return sprite_.get(); }

    void setType(Type type) { type_ = type; }
    Type type() const { return type_; }

    // Where the bar grows from, as a fraction of the size in each axis (0..1, clamped).
    void setMidpoint(Vec2 midpoint);
    Vec2 midpoint() const { return midpoint_; }
    // How much each axis changes with the percentage (0..1, clamped): (1, 0) is a horizontal
    // bar, (0, 1) a vertical one; an axis at 0 always shows in full.
    void setBarChangeRate(Vec2 rate);
    Vec2 barChangeRate() const { return changeRate_; }

    // The filled part, 0 to 100 (clamped).
    void setPercentage(float percentage) override;
    float percentage() const override { return percentage_; }

    // Grows from the opposite side of the midpoint.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // The visible part in the bar's node space (design points); empty at 0 percent along an
    // axis that changes.
    Rect visibleRect() const;

    void draw(DrawList& list, const AffineTransform& world, float opacity) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    float percentage_ = 0;
    bool reverse_ = false;
};

}  // namespace engine
