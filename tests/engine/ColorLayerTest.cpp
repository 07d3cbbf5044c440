// Colour layers: one flat quad of the layer's size, in its colour, faded with the tree.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/DrawList.h"

using namespace engine;

TEST(ColorLayer, DrawsOneFlatQuadOfItsSizeAndColourTimesParentOpacity) {
    Node* parent = Node::create();
    ColorLayer* layer = ColorLayer::create(Color4{10, 20, 30, 128}, Size(200, 100));
    parent->addChild(layer);
    layer->setPosition(5, 7);
    // The parent's fade reaches the layer only while drawing: its own alpha stays 128, and the
    // vertices get 128 * 128 / 255 = 64.25, stored as 64.
    parent->setOpacity(128);
    EXPECT_EQ(layer->colorWithAlpha(), (Color4{10, 20, 30, 128}));

    DrawList list;
    parent->visit(list, AffineTransform::identity(), 1);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, nullptr);
    ASSERT_EQ(list.vertices().size(), 4u);
    // Vertex 0 is the bottom left corner and vertex 3 the top right, so 5 + 200 = 205 and 7 + 100
    // = 107.
    const DrawVertex& bl = list.vertices()[0];
    const DrawVertex& tr = list.vertices()[3];
    EXPECT_FLOAT_EQ(bl.x, 5);
    EXPECT_FLOAT_EQ(bl.y, 7);
    EXPECT_FLOAT_EQ(tr.x, 205);
    EXPECT_FLOAT_EQ(tr.y, 107);
    EXPECT_EQ(bl.r, 10);
    EXPECT_EQ(bl.g, 20);
    EXPECT_EQ(bl.b, 30);
    EXPECT_EQ(bl.a, 64);  // 128/255 of 128/255

    // A fully transparent layer adds no vertices at all. The list is cleared first so that the
    // earlier quad is not counted.
    layer->setOpacity(0);
    list.clear();
    parent->visit(list, AffineTransform::identity(), 1);
    EXPECT_TRUE(list.vertices().empty());
    AutoreleasePool::instance().drain();
}
