// The animation helpers: quadrants, the eye follower, nested hit rectangles, idle motions, the
// scene-touch switch and the scene change.
#include <cmath>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "game/ShellTestFixture.h"

namespace {

class PlainScreen : public loadAd {
public:
    static PlainScreen* create() { return createScreen<PlainScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<PlainScreen>(); }
};

}  // namespace

class ToolkitAnimations : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        runFirstScene(PlainScreen::createScene());
        screen = static_cast<PlainScreen*>(
            engine::Director::instance().runningScene()->children().front());
    }
    // A node without size or anchor, on the screen at `position`.
    engine::Node* addPoint(engine::Vec2 position) {
        engine::Node* node = engine::Node::create();
        node->setPosition(position);
        screen->addChild(node);
        return node;
    }
    PlainScreen* screen = nullptr;
};

TEST_F(ToolkitAnimations, QuadrantsAroundTheEye) {
    struct Case {
        engine::Vec2 touch;
        int quadrant;
    };
    const engine::Vec2 eye{100, 100};
    const Case cases[] = {
        {{150, 150}, 1}, {{50, 150}, 2},  {{50, 50}, 3},   {{150, 50}, 4},
        {{100, 150}, 0}, {{150, 100}, 0}, {{100, 100}, 0}, {{100, 50}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Animations::getQuardent(eye, c.touch), c.quadrant)
            << c.touch.x << "," << c.touch.y;
}

TEST_F(ToolkitAnimations, EyeFollowerMovesThePupilTowardTheTouchInEachQuadrant) {
    // A pupil without size or anchor at p on an untransformed screen: its position read as a
    // point of its own space lands at 2p in the world.
    const engine::Vec2 p{100, 80};
    const engine::Vec2 e{200, 160};
    const engine::Vec2 rest{100, 80};
    const float range = 3;
    const engine::Vec2 touches[] = {{500, 400}, {20, 400}, {20, 10}, {500, 10}};
    for (int q = 1; q <= 4; ++q) {
        engine::Vec2 touch = touches[q - 1];
        engine::Node* pupil = addPoint(p);
        screen->shakeNode(pupil, 5, 0, 1);
        logged_.clear();

        screen->iMover(range, pupil, rest, touch);

        EXPECT_EQ(pupil->numberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(pupil->position().x, rest.x + range * (touch.x - e.x) / (960 - e.x));
        EXPECT_FLOAT_EQ(pupil->position().y, rest.y + range * (touch.y - e.y) / (640 - e.y));
        EXPECT_TRUE(wasLogged("eye position  = 200.000000,160.000000"));
        EXPECT_TRUE(wasLogged(std::to_string(q)));
    }
    // Up-left of the eye: left of and above the rest position.
    engine::Node* pupil = addPoint(p);
    screen->iMover(range, pupil, rest, {20, 400});
    EXPECT_LT(pupil->position().x, rest.x);
    EXPECT_GT(pupil->position().y, rest.y);
}

TEST_F(ToolkitAnimations, EyeFollowerLeavesThePupilAloneLevelWithTheEyeAndStaysFiniteAtAnEdge) {
    engine::Node* pupil = addPoint({100, 80});
    screen->iMover(3, pupil, {90, 70}, {200, 400});  // exactly above the eye at (200, 160)
    EXPECT_EQ(pupil->position(), engine::Vec2(100, 80));
    EXPECT_TRUE(wasLogged("0"));

    // An eye whose world x is the right edge: that axis stays at rest instead of infinity.
    engine::Node* edge = addPoint({480, 100});
    screen->iMover(3, edge, {480, 100}, {100, 500});
    EXPECT_FLOAT_EQ(edge->position().x, 480);
    EXPECT_FLOAT_EQ(edge->position().y, 100 + 3 * (500 - 200) / (640 - 200.0f));
}

TEST_F(ToolkitAnimations, ChildRectCarriesOnlyTheOriginThroughTheParent) {
    struct Case {
        float parentScale;
        engine::Rect expected;
    };
    // The child's box in the parent is (-10, 5, 40, 30); the parent sits at (100, 50).
    const Case cases[] = {
        {1, {90, 55, 40, 30}}, {2, {80, 60, 40, 30}},  // the origin is scaled, the size is not
    };
    for (const Case& c : cases) {
        engine::Node* parent = addPoint({100, 50});
        parent->setScale(c.parentScale);
        engine::Node* child = engine::Node::create();
        child->setContentSize({40, 30});
        child->setAnchorPoint({0.5f, 0.5f});
        child->setPosition(10, 20);
        parent->addChild(child);
        EXPECT_EQ(Animations::getChildRect(parent, child), c.expected);
    }
}

TEST_F(ToolkitAnimations, TwoShakesOnOneNodeAddUp) {
    engine::Node* node = addPoint({0, 0});
    screen->shakeNode(node, 10, 4, 1);
    screen->shakeNode(node, 10, 4, 1);
    frames(1);  // the actions start
    advance(1 - 1.0 / 30);
    EXPECT_NEAR(node->position().x, 20, 1e-3);
    EXPECT_NEAR(node->position().y, 8, 1e-3);
    advance(1);
    EXPECT_NEAR(node->position().x, 0, 1e-3);
    EXPECT_NEAR(node->position().y, 0, 1e-3);
}

TEST_F(ToolkitAnimations, EasedIdleMotionsEaseThePairAsOneAndRepeat) {
    engine::Node* down = addPoint({0, 100});
    engine::Node* across = addPoint({100, 0});
    screen->verticalExponentialMovementDown(down);
    screen->horiZontalExponentialMovement(across);
    frames(1);
    // A fifth in, exponential in-out over the whole pair has barely moved (a curve on each
    // move alone would be an eighth of the way down by now).
    advance(0.2 - 1.0 / 30);
    EXPECT_NEAR(down->position().y, 100 - 20 * 0.5f * std::pow(2.0f, -6.0f), 1e-3);
    EXPECT_NEAR(across->position().x, 100 + 20 * 0.5f * std::pow(2.0f, -6.0f), 1e-3);
    advance(0.3);
    EXPECT_NEAR(down->position().y, 90, 1e-3);
    EXPECT_NEAR(across->position().x, 110, 1e-3);
    advance(1.0);  // the next pass
    EXPECT_NEAR(down->position().y, 90, 1e-3);
    EXPECT_NEAR(across->position().x, 110, 1e-3);
}

TEST_F(ToolkitAnimations, ScalePulsesReachTheirScalesInTurn) {
    engine::Node* simple = addPoint({0, 0});
    engine::Node* bouncing = addPoint({0, 0});
    engine::Node* pulsing = addPoint({0, 0});
    screen->simpleScale(simple, 0.9f, 1.2f);
    screen->ScalingWithBounce(bouncing);
    screen->scaleUpDown(pulsing, 0.5f, 1.3f, 0.7f);
    frames(1);
    advance(1.0 - 1.0 / 30);
    EXPECT_NEAR(bouncing->scale(), 0.8f, 1e-4);
    EXPECT_NEAR(pulsing->scale(), 1.3f, 1e-4);  // half of wait, scale, wait, scale
    advance(0.2);
    EXPECT_NEAR(simple->scale(), 0.9f, 1e-4);  // up to 1.2 by 0.6 s, back to 0.9 by 1.2 s
    advance(0.8);
    EXPECT_NEAR(pulsing->scale(), 0.7f, 1e-4);
}

TEST_F(ToolkitAnimations, SceneTouchSwitchIsStoredAndOnWhenAbsent) {
    openEmptyStore("no-touch-key.sqlite");
    ASSERT_FALSE(store().hasKey("touchState"));
    EXPECT_TRUE(screen->isSceneTouchEnable());
    screen->disableSceneTouch();
    EXPECT_FALSE(store().boolForKey("touchState", true));
    EXPECT_FALSE(screen->isSceneTouchEnable());
    screen->enableSceneTouch();
    EXPECT_TRUE(screen->isSceneTouchEnable());
}

TEST_F(ToolkitAnimations, RunSceneFadesThroughBlackInHalfASecond) {
    engine::Director& director = engine::Director::instance();
    engine::Scene* next = PlainScreen::createScene();
    screen->runWithInterScene(next);
    EXPECT_EQ(director.targetScene(), next);
    frames(1);
    EXPECT_TRUE(director.isInTransition());
    advance(0.5 - 1.0 / 30);
    EXPECT_TRUE(director.isInTransition());
    frames(1);
    EXPECT_FALSE(director.isInTransition());
    EXPECT_EQ(director.runningScene(), next);
}
