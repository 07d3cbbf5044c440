// The node tree: transforms, bounding boxes, conversions, z-order and lifecycle hooks.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Checks how a Node turns position, anchor, scale and rotation into boxes and world points, and
// how a parent orders its children. Each test drains the autorelease pool as its last step, so its
// nodes must not be used after that. Results that pass through a rotation are compared within
// 1e-3, because sines and cosines are not exact in floating point.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

}  // namespace

TEST(Node, BoundingBoxThroughAnchorScaleAndRotation) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    // The anchor point lies on the position: x is 200 - 0.5 * 100 = 150 and y is 100 - 0.5 * 50 =
    // 75.
    EXPECT_EQ(n->boundingBox(), Rect(150, 75, 100, 50));
    n->setScale(2, 1);
    // Scaling keeps the anchor in place, so the doubled width of 200 starts at 200 - 100 = 100.
    EXPECT_EQ(n->boundingBox(), Rect(100, 75, 200, 50));
    n->setScale(1);
    n->setRotation(90);  // clockwise: the box stands up
    Rect box = n->boundingBox();
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
    expectNear(box.center(), {200, 100});
    AutoreleasePool::instance().drain();
}

TEST(Node, RotationIsClockwise) {
    Node* n = Node::create();
    n->setRotation(90);
    // The point one unit to the right turns to one unit below.
    expectNear(n->convertToWorldSpace({1, 0}), {0, -1});
    AutoreleasePool::instance().drain();
}

TEST(Node, ConversionsThroughRotatedAndNonUniformlyScaledParents) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 50);
    // The child's offset (10, 10) becomes (20, 5), which puts its origin at (120, 55).
    parent->setScale(2, 0.5f);
    child->setPosition(10, 10);
    child->setRotation(30);
    Vec2 world = child->convertToWorldSpace({5, 7});
    expectNear(child->convertToNodeSpace(world), {5, 7});
    // The child's origin lands at the parent's position plus its scaled offset.
    expectNear(child->convertToWorldSpace({0, 0}), {120, 55});
    AutoreleasePool::instance().drain();
}

TEST(Node, ChildrenSortByLocalZThenInsertion) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    ASSERT_EQ(parent->children().size(), 3u);
    // b comes first with z 0; a and c share z 1 and keep the order they were added in.
    EXPECT_EQ(parent->children()[0], b);
    EXPECT_EQ(parent->children()[1], a);
    EXPECT_EQ(parent->children()[2], c);
    EXPECT_EQ(parent->childByName("nothing"), nullptr);
    AutoreleasePool::instance().drain();
}
