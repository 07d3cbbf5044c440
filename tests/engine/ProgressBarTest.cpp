// Progress bars: the part of the picture drawn at each percentage, for each way of growing,
// with the texture coordinates cut to match.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/action/Progress.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/io/Texture.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// A 100 x 20 picture made in memory.
Sprite* barSprite() {
    // The pixels are never painted because these tests look at corners and texture coordinates,
    // not at colours.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 20, 32, SDL_PIXELFORMAT_RGBA32);
    return Sprite::createWithTexture(Texture::createWithSurface(surface, "bar"));
}

// What one quad covers: node-space corners and texture coordinates.
struct Quad {
    // In node space y grows upwards, so y0 is the lower edge. Texture rows run the other way, so
    // an unflipped picture has v0 greater than v1.
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;  // at the bottom-left and top-right corners
};

// Draws the bar by itself under the identity transform, so the vertices come out in node space. An
// empty list becomes nullopt, which tells "nothing drawn" apart from a quad of zero size. The
// corners are taken from vertex 0 (bottom left) and vertex 3 (top right), so a change in the draw
// list's vertex order breaks this helper.
std::optional<Quad> drawnQuad(ProgressBar* bar) {
    DrawList list;
    bar->draw(list, AffineTransform::identity(), 1);
    if (list.vertices().empty())
        return std::nullopt;
    EXPECT_EQ(list.vertices().size(), 4u);
    const DrawVertex& bl = list.vertices()[0];
    const DrawVertex& tr = list.vertices()[3];
    return Quad{bl.x, bl.y, tr.x, tr.y, bl.u, bl.v, tr.u, tr.v};
}

void expectQuad(const Quad& got, const Quad& want) {
    EXPECT_NEAR(got.x0, want.x0, 1e-4);
    EXPECT_NEAR(got.y0, want.y0, 1e-4);
    EXPECT_NEAR(got.x1, want.x1, 1e-4);
    EXPECT_NEAR(got.y1, want.y1, 1e-4);
    EXPECT_NEAR(got.u0, want.u0, 1e-4);
    EXPECT_NEAR(got.v0, want.v0, 1e-4);
    EXPECT_NEAR(got.u1, want.u1, 1e-4);
    EXPECT_NEAR(got.v1, want.v1, 1e-4);
}

// One bar setup and the quad it should draw; `expected` without a value means that nothing may be
// drawn.
struct BarCase {
    const char* what;
    Vec2 midpoint, rate;
    bool reverse;
    float percentage;
    std::optional<Quad> expected;
};

}  // namespace

// The change rate picks the axis that shrinks, and the midpoint is the place the visible part
// grows from. For "centre, half", 50 of the 100 points lie around x = 50, giving x 25 to 75 and u
// 0.25 to 0.75. For "top, quarter", 5 of the 20 points hang from the top edge, giving y 15 to 20
// and v 0.25 up to 0. Reversing a left bar gives the same quad as a right one.
TEST(ProgressBar, DrawsTheVisibleFractionWithTrimmedTextureCoordinates) {
    // Texture rows run top down: the node's bottom edge is v = 1.
    const BarCase cases[] = {
        {"left, empty", {0, 0.5f}, {1, 0}, false, 0, std::nullopt},
        {"left, half", {0, 0.5f}, {1, 0}, false, 50, Quad{0, 0, 50, 20, 0, 1, 0.5f, 0}},
        {"left, full", {0, 0.5f}, {1, 0}, false, 100, Quad{0, 0, 100, 20, 0, 1, 1, 0}},
        {"right, empty", {1, 0.5f}, {1, 0}, false, 0, std::nullopt},
        {"right, half", {1, 0.5f}, {1, 0}, false, 50, Quad{50, 0, 100, 20, 0.5f, 1, 1, 0}},
        {"right, full", {1, 0.5f}, {1, 0}, false, 100, Quad{0, 0, 100, 20, 0, 1, 1, 0}},
        {"centre, half", {0.5f, 0.5f}, {1, 0}, false, 50, Quad{25, 0, 75, 20, 0.25f, 1, 0.75f, 0}},
        {"bottom, quarter", {0.5f, 0}, {0, 1}, false, 25, Quad{0, 0, 100, 5, 0, 1, 1, 0.75f}},
        {"top, quarter", {0.5f, 1}, {0, 1}, false, 25, Quad{0, 15, 100, 20, 0, 0.25f, 1, 0}},
        {"left reversed, half", {0, 0.5f}, {1, 0}, true, 50, Quad{50, 0, 100, 20, 0.5f, 1, 1, 0}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressBar* bar = ProgressBar::create(barSprite());
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setReverseDirection(c.reverse);
        bar->setPercentage(c.percentage);
        std::optional<Quad> got = drawnQuad(bar);
        // Stops the test on a mismatch, so past this line both quads exist or neither does, and
        // testing `got` alone is enough before both are dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
            expectQuad(*got, *c.expected);
    }
    AutoreleasePool::instance().drain();
}

TEST(ProgressBar, CutsInsideTheSpritesTextureRectangleAndFlip) {
    Sprite* sprite = barSprite();
    sprite->setTextureRect({20, 0, 60, 20});  // u 0.2 .. 0.8
    ProgressBar* bar = ProgressBar::create(sprite);
    // The bar takes the size of the sprite's texture rectangle, not of the whole 100-point
    // picture.
    EXPECT_EQ(bar->contentSize(), Size(60, 20));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    // Half of 60 points is 30, and halfway from u 0.2 to 0.8 is 0.5. Cutting against the full
    // texture instead would give a different u.
    expectQuad(*drawnQuad(bar), Quad{0, 0, 30, 20, 0.2f, 1, 0.5f, 0});

    // Flipped, the left half of the bar shows the right half of the picture, mirrored.
    sprite->setFlippedX(true);
    // u now starts at 0.8 and falls to 0.5 while the corners stay put. The flip is set on the
    // sprite after the bar was made, so the bar has to follow later changes to its sprite.
    expectQuad(*drawnQuad(bar), Quad{0, 0, 30, 20, 0.8f, 1, 0.5f, 0});
    AutoreleasePool::instance().drain();
}

TEST(ProgressBar, AMissingPictureIsOneContentErrorAndDrawsNothing) {
    // The error count is shared by the whole process, so it is cleared before the one expected
    // error.
    resetContentErrorCount();
    ProgressBar* bar = ProgressBar::create("no/such/bar-picture.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(contentErrorCount(), 1u);
    // At 100 percent an empty draw can only come from the missing picture, not from an empty bar.
    bar->setPercentage(100);
    EXPECT_FALSE(drawnQuad(bar).has_value());
    AutoreleasePool::instance().drain();
}

TEST(ProgressBar, TheProgressActionFillsItOnTheFrameClock) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ProgressBar* bar = ProgressBar::create(barSprite());
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    scene->addChild(bar);
    bar->runAction(ProgressFromTo::create(1, 0, 100));
    for (int i = 0; i < 16; ++i)  // the scene enters on the first frame, then half a second
        Director::instance().mainLoop(1.0 / 30);
    // Fifteen steps of 1/30 s are half of the one-second action, so the bar stands at 50 of 100
    // percent and shows 50 of its 100 points.
    EXPECT_NEAR(bar->percentage(), 50, 1e-3);
    EXPECT_NEAR(bar->visibleRect().size.width, 50, 1e-3);
    // Together with the first fifteen steps this makes 35, more than the 30 the action needs, so
    // the percentage must stop at 100 and not run past it.
    for (int i = 0; i < 20; ++i)
        Director::instance().mainLoop(1.0 / 30);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    // The director is shared between tests; resetting it keeps this scene out of the next one.
    Director::instance().reset();
}
