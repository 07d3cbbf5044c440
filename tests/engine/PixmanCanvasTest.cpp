// The software canvas's cheaper paths draw what the general ones do: a picture of one colour as
// a fill, an opaque one by copying, a tinted quad from a tinted copy, a quad turned by a hair on
// the upright path; and the tinted copies stay within their budget.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/PictureVariants.h"
#include "engine/render/PixmanCanvas.h"
#include "engine/scene/DrawList.h"

using namespace engine;

namespace {

constexpr int kSize = 64;

// A picture of `w` x `h` premultiplied pixels made by `pixel(x, y)`.
template <typename F>
std::shared_ptr<SoftwarePicture> picture(int w, int h, F pixel) {
    auto p = std::make_shared<SoftwarePicture>();
    p->width = w;
    p->height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->pixels.push_back(pixel(x, y));
    return p;
}

// One quad of the whole picture (texture stands in as a key only), its centre at (cx, cy), size
// w x h, turned by `angle` radians, coloured `rgba`.
DrawList quad(float cx, float cy, float w, float h, double angle, const std::uint8_t (&rgba)[4]) {
    DrawList list;
    DrawVertex corners[4];
    const float du[4] = {0, 1, 0, 1}, dv[4] = {1, 1, 0, 0};  // bottom-left, bottom-right, tops
    for (int k = 0; k < 4; ++k) {
        double x = (du[k] - 0.5) * w, y = (0.5 - dv[k]) * h;
        corners[k].x = static_cast<float>(cx + x * std::cos(angle) - y * std::sin(angle));
        corners[k].y = static_cast<float>(cy + x * std::sin(angle) + y * std::cos(angle));
        corners[k].u = du[k];
        corners[k].v = 1 - dv[k];
        corners[k].r = rgba[0], corners[k].g = rgba[1], corners[k].b = rgba[2];
        corners[k].a = rgba[3];
    }
    list.addQuad(reinterpret_cast<Texture*>(0x10), 0, corners);
    list.finish();
    return list;
}

std::vector<std::uint8_t> draw(const DrawList& list, const SoftwarePicture& p) {
    PixmanCanvas canvas;
    EXPECT_TRUE(canvas.useOwnPixels(kSize, kSize));
    canvas.drawFrame(list, 0, [&](Texture*) { return &p; });
    std::vector<std::uint8_t> rgba;
    canvas.readRgba(rgba);
    return rgba;
}

const std::uint8_t* at(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
}

}  // namespace

TEST(PixmanCanvas, OneColourPictureAndTintedQuadsGiveTheBlendedColour) {
    // Half-clear dark blue, premultiplied: (0, 0, 100) at alpha 128 is 0x80000032.
    auto shade = picture(4, 4, [](int, int) { return 0x80000032u; });
    // A two-colour picture, so that the tinted copy is taken rather than a fill.
    auto stripes = picture(4, 4, [](int x, int) { return x < 2 ? 0xffc8c8c8u : 0xff646464u; });
    struct Case {
        const SoftwarePicture* picture;
        std::uint8_t rgba[4];
        int expectLeft[3], expectRight[3];  // over black, at (20, 32) and (44, 32)
    };
    const Case cases[] = {
        {shade.get(), {255, 255, 255, 255}, {0, 0, 50}, {0, 0, 50}},
        {shade.get(), {255, 128, 0, 128}, {0, 0, 0}, {0, 0, 0}},  // blue tinted away
        {stripes.get(), {255, 128, 0, 255}, {200, 100, 0}, {100, 50, 0}},
        {stripes.get(), {255, 128, 0, 128}, {100, 50, 0}, {50, 25, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba = draw(quad(32, 32, 40, 40, 0, c.rgba), *c.picture);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(at(rgba, 20, 32)[ch], c.expectLeft[ch], 1) << "channel " << ch;
            EXPECT_NEAR(at(rgba, 44, 32)[ch], c.expectRight[ch], 1) << "channel " << ch;
        }
        EXPECT_EQ(at(rgba, 5, 5)[0] + at(rgba, 5, 5)[2], 0);  // outside the quad: black
    }
}

TEST(PixmanCanvas, QuadTurnedByAHairDrawsAsUpright) {
    // Every texel its own colour, so any texel taken differently shows.
    auto p = picture(16, 16, [](int x, int y) {
        return 0xff000000u | static_cast<std::uint32_t>(x * 16) << 16 |
               static_cast<std::uint32_t>(y * 16) << 8 | 0x40;
    });
    const std::uint8_t white[4] = {255, 255, 255, 255};
    std::vector<std::uint8_t> upright = draw(quad(32, 32, 32, 32, 0, white), *p);
    for (double angle : {1e-6, -1e-6, 1e-4})
        EXPECT_EQ(draw(quad(32, 32, 32, 32, angle, white), *p), upright) << angle;
    // Turned far enough to move samples, it is not drawn upright.
    EXPECT_NE(draw(quad(32, 32, 32, 32, 0.05, white), *p), upright);

    // Turned well over a white ground, an opaque picture leaves the corners of its box alone.
    DrawList list;
    DrawVertex ground[4];
    const float gx[4] = {0, kSize, 0, kSize}, gy[4] = {kSize, kSize, 0, 0};
    for (int k = 0; k < 4; ++k)
        ground[k].x = gx[k], ground[k].y = gy[k];
    list.addQuad(nullptr, 0, ground);
    DrawList turned = quad(32, 32, 32, 32, 0.6, white);
    const std::vector<DrawVertex>& tv = turned.vertices();
    list.addQuad(reinterpret_cast<Texture*>(0x10), 1, tv.data());
    list.finish();
    PixmanCanvas canvas;
    ASSERT_TRUE(canvas.useOwnPixels(kSize, kSize));
    canvas.drawFrame(list, 0, [&](Texture* t) { return t ? p.get() : nullptr; });
    std::vector<std::uint8_t> rgba;
    canvas.readRgba(rgba);
    EXPECT_EQ(at(rgba, 14, 14)[0], 255);  // inside the box, outside the turned square
    EXPECT_EQ(at(rgba, 14, 14)[2], 255);
    EXPECT_EQ(at(rgba, 32, 32)[2], 0x40);  // the picture's own blue
}

TEST(PictureVariants, TintedCopiesAreKeptWithinTheirBudgetLeastRecentFirstOut) {
    PictureVariants variants;
    // Each copy of a 512 x 512 picture is 1 MB: four fit the budget.
    auto big = picture(512, 512, [](int, int) { return 0xff808080u; });
    const SoftwarePicture* first = variants.tinted(*big, 0, 0, 512, 512, 255, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixels[0], 0xff800000u);
    EXPECT_EQ(variants.tinted(*big, 0, 0, 512, 512, 255, 0, 0), first);  // kept
    for (std::uint8_t g = 1; g <= 3; ++g)
        variants.tinted(*big, 0, 0, 512, 512, 0, g, 0);
    EXPECT_EQ(variants.tintCount(), 4u);
    variants.tinted(*big, 0, 0, 512, 512, 255, 0, 0);  // used again: now the most recent
    variants.tinted(*big, 0, 0, 512, 512, 0, 0, 9);    // a fifth pushes out the oldest
    EXPECT_LE(variants.tintBytes(), PictureVariants::kTintBudgetBytes);
    EXPECT_EQ(variants.tintCount(), 4u);
    EXPECT_EQ(variants.tinted(*big, 0, 0, 512, 512, 255, 0, 0), first);
    // A part larger than the whole budget is not copied; an empty part neither.
    auto huge = picture(1100, 1000, [](int, int) { return 0u; });
    EXPECT_EQ(variants.tinted(*huge, 0, 0, 1100, 1000, 1, 2, 3), nullptr);
    EXPECT_EQ(variants.tinted(*big, 5, 5, 5, 9, 1, 2, 3), nullptr);
    // Uniform or not, per picture; a new picture never shares an old one's answer.
    EXPECT_EQ(variants.uniformPixel(*big), 0xff808080u);
    EXPECT_EQ(variants.uniformPixel(*huge), 0u);
    auto mixed = picture(2, 1, [](int x, int) { return x ? 1u : 2u; });
    EXPECT_FALSE(variants.uniformPixel(*mixed).has_value());
    EXPECT_TRUE(variants.isOpaque(*big));
    EXPECT_FALSE(variants.isOpaque(*huge));
    EXPECT_FALSE(variants.isOpaque(*mixed));
    EXPECT_NE(mixed->id, big->id);
}
