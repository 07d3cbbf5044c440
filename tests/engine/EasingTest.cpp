// Easing curves against known values, their ranges, and a wrapper driving a plain action.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {}  // namespace

TEST(EasingCurve, StartsAtZeroAndEndsAtOne) {
    // The back curves must meet both ends too, although they leave the range in between.
    for (const ease::NamedCurve& c : ease::kNamedCurves) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0), 0, 1e-6);
        EXPECT_NEAR(c.curve(1), 1, 1e-6);
    }
}

TEST(EasingCurve, MatchesKnownValues) {
    struct Case {
        float (*fn)(float);
        float t, expected;
    };
    // The in-out rows of the exponential, cubic and bounce curves are two half-size copies: at
    // 0.25 they give in(0.5) / 2, as 0.125 / 2 = 0.0625, and at 0.75 they give 0.5 + out(0.5) / 2,
    // as 0.5 + 0.4375 = 0.9375. The back curve differs: half of -0.0876975 is not its -0.0996818,
    // because its in-out form overshoots further.
    const Case cases[] = {
        {ease::exponentialIn, 0.5f, 0.03125f},   // 2^-5
        {ease::exponentialOut, 0.5f, 0.96875f},  // 1 - 2^-5
        {ease::exponentialInOut, 0.25f, 0.015625f},
        {ease::exponentialInOut, 0.5f, 0.5f},
        {ease::exponentialInOut, 0.75f, 0.984375f},
        {ease::cubicIn, 0.5f, 0.125f},
        {ease::cubicOut, 0.5f, 0.875f},
        {ease::cubicInOut, 0.25f, 0.0625f},
        {ease::cubicInOut, 0.75f, 0.9375f},
        {ease::bounceOut, 0.25f, 0.47265625f},  // first arc: 7.5625 t^2
        {ease::bounceOut, 0.5f, 0.765625f},     // second arc, near its floor of 3/4
        {ease::bounceOut, 0.75f, 0.97265625f},  // third arc
        {ease::bounceIn, 0.5f, 0.234375f},
        {ease::bounceInOut, 0.25f, 0.1171875f},
        {ease::bounceInOut, 0.5f, 0.5f},
        {ease::bounceInOut, 0.75f, 0.8828125f},
        {ease::backIn, 0.5f, -0.0876975f},
        {ease::backOut, 0.5f, 1.0876975f},
        {ease::backInOut, 0.25f, -0.0996818f},
        {ease::backInOut, 0.75f, 1.0996818f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << ", expected " << c.expected);
        EXPECT_NEAR(c.fn(c.t), c.expected, 1e-5);
    }
}

TEST(EasingCurve, BackLeavesTheUnitRangeAndBounceStaysInside) {
    // Each extreme starts at the far end of the range, so the samples have to move it.
    float backInLow = 1, backOutHigh = 0, bounceLow = 1, bounceHigh = 0;
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f;
        backInLow = std::min(backInLow, ease::backIn(t));
        backOutHigh = std::max(backOutHigh, ease::backOut(t));
        bounceLow = std::min(bounceLow, ease::bounceInOut(t));
        bounceHigh = std::max(bounceHigh, ease::bounceInOut(t));
    }
    EXPECT_NEAR(backInLow, -0.1f, 1e-3);  // the usual overshoot pulls back by a tenth
    EXPECT_NEAR(backOutHigh, 1.1f, 1e-3);
    EXPECT_GE(bounceLow, 0);
    EXPECT_LE(bounceHigh, 1);
}

TEST(EasingWrapper, DrivesTheWrappedActionThroughTheCurve) {
    Director& director = Director::instance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    // The scene enters only at the next frame, so this one runs before the action is started.
    director.mainLoop(1.0 / 30);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(EaseCubicIn::create(MoveTo::create(1, {100, 0})));
    // 15 frames of 1/30 s are half of the one second move. The cubic curve turns 0.5 into 0.125,
    // so x is 12.5 and not 50.
    for (int i = 0; i < 15; ++i)
        director.mainLoop(1.0 / 30);
    EXPECT_NEAR(node->position().x, 12.5f, 1e-3);
    for (int i = 0; i < 15; ++i)
        director.mainLoop(1.0 / 30);
    EXPECT_NEAR(node->position().x, 100, 1e-4);
    // The frame that completes the action also removes it from the node.
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The director is shared by the whole process and this test has no fixture to reset it.
    director.reset();
}
