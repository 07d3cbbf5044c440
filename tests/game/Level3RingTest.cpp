// Level 3: the second weld's own timing, painting the ring by moves over it, the brush and the
// diamond taken again only once back, the decoration panel's categories and pictures, and the
// next button that leaves without a step.
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "game/Level2And3World.h"
#include "levels/GamePlaySceneRing.h"

namespace {

using Level = GamePlaySceneRing;

}  // namespace

// Each test gets a freshly started level, and the helpers below jump it to a later step by setting
// the timeline frame and the ready flag by hand. The tests then send touches and let time run, and
// read the level's own flags, opacities and positions, so those members are the contract checked
// here.
class Level3Ring : public GroomRingWorld {
protected:
    void SetUp() override {
        GroomRingWorld::SetUp();
        level = startLevel<Level>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // level without checking it again.
        ASSERT_NE(level, nullptr);
    }

    // Tools are numbered from 1 and the array from 0, so tool(5) reads entry 4. Passing 0 would
    // wrap to a huge index.
    engine::Node* tool(int k) { return level->toolButtons[static_cast<std::size_t>(k - 1)]; }
    engine::Vec2 ring() { return centreOf(level->ringColored); }
    engine::Vec2 offRing() { return ring() + engine::Vec2{0, 250}; }
    int ringOpacity() { return level->ringColored->opacity(); }

    // The ring on the anvil and the brush armed, as after the second weld.
    void armBrush() {
        // Both lines are needed: the frame puts the scene in the right pose, and the flag makes
        // the level accept the tool. The earlier flags are left as they were.
        level->sceneTimeline->gotoFrameAndPause(440);
        level->b3Ready = true;
    }
    // The diamond armed, as after the painting.
    void armDiamond() {
        level->sceneTimeline->gotoFrameAndPause(480);
        level->b4Ready = true;
    }
    // The decoration buttons shown by a tap on "b5".
    void openDecorations() {
        level->sceneTimeline->gotoFrameAndPause(480);
        level->b5Ready = true;
        // A real tap goes through the level's own handler, so the panel opens as it does for a
        // player instead of being forced visible.
        tapNode(tool(5));
    }
    engine::Sprite* item(int category, int n) {
        return level->decorationPicker.sprite(category, n);
    }

    Level* level = nullptr;
};

// On the test's clock the first weld is tapped at 0 s, a tap at 1.0 s must do nothing, and the
// second weld is armed by 2.1 s. The brush follows within 2.1 s of the second weld.
TEST_F(Level3Ring, SecondWeldIsArmedOnlyTwoSecondsAfterTheFirst) {
    level->b2Ready = true;
    tapNode(tool(2));
    EXPECT_FALSE(level->b2Ready);
    EXPECT_FALSE(level->b2AgainReady) << "the same tap does not pass the second weld";
    advance(1.0);
    // This early tap must not restart the wait either: counted from here only 1.1 s would have
    // passed at the check below, and the flag would still be down.
    tapNode(tool(2));
    advance(1.1);
    EXPECT_TRUE(level->b2AgainReady);
    EXPECT_FALSE(level->b3Ready);
    tapNode(tool(2));
    advance(2.1);
    EXPECT_TRUE(level->b3Ready);
    EXPECT_TRUE(played("ring-making/speaking/paint-colour.mp3"));
}

// The coloured ring's opacity doubles as the progress count. It starts at 0 and gains 1 for each
// move on the ring, so 50 moves read as 50.
TEST_F(Level3Ring, PaintingRaisesTheRingOneStepPerMoveOnItAndReleaseKeepsWhatIsDone) {
    armBrush();
    down(centreOf(tool(3)));
    ASSERT_TRUE(level->painting);
    for (int m = 0; m < 50; ++m)
        move(ring());
    EXPECT_EQ(ringOpacity(), 50);
    // Fifty moves give one start of the sound and one running loop, so a move that finds the loop
    // running must not start another.
    EXPECT_EQ(timesPlayed("ring-making/shinner-cleaning.mp3"), 1);
    EXPECT_EQ(audio().loopingEffects().size(), 1u);

    // Off the ring the sound stops and nothing is painted; back on, it starts again.
    move(offRing());
    EXPECT_TRUE(audio().loopingEffects().empty());
    EXPECT_EQ(ringOpacity(), 50);
    move(ring());
    EXPECT_EQ(timesPlayed("ring-making/shinner-cleaning.mp3"), 2);
    EXPECT_EQ(ringOpacity(), 51);

    up(ring());
    EXPECT_FALSE(level->painting);
    EXPECT_TRUE(audio().loopingEffects().empty());
    advance(0.6);
    EXPECT_EQ(ringOpacity(), 51);
    // These are the brush's home coordinates; 0.6 s is long enough for the flight back.
    EXPECT_FLOAT_EQ(tool(3)->position().x, 224.44f);
    EXPECT_FLOAT_EQ(tool(3)->position().y, 151.45f);
    EXPECT_TRUE(level->b3Ready);

    // Taken again, it goes on from 51; the move after 240 finishes the ring.
    down(centreOf(tool(3)));
    // 240 - 51 = 189 moves, each still worth one step, bring the opacity to exactly 240 with the
    // white ring untouched.
    for (int m = 51; m < 240; ++m)
        move(ring());
    EXPECT_EQ(ringOpacity(), 240);
    EXPECT_EQ(level->whiteRing1->opacity(), 255);
    // This is move 50 + 1 + 189 + 1 = 241 on the ring. It skips the remaining steps, jumps to 255,
    // hides both white rings and ends the painting before the finger is lifted.
    move(ring());
    EXPECT_EQ(ringOpacity(), 255);
    EXPECT_EQ(level->whiteRing1->opacity(), 0);
    EXPECT_EQ(level->whiteRing2->opacity(), 0);
    EXPECT_FALSE(level->painting);
    up(ring());
    advance(0.6);
    EXPECT_TRUE(level->b4Ready);
    EXPECT_FALSE(level->b3Ready);
}

TEST_F(Level3Ring, BrushAndDiamondAreTakenAgainOnlyOnceTheyAreBack) {
    armBrush();
    down(centreOf(tool(3)));
    move(ring());
    up(ring());
    advance(0.2);
    // The centre is read again here, so the press lands on the brush where it is in mid-flight,
    // 0.2 s after its release.
    down(centreOf(tool(3)));
    EXPECT_FALSE(level->painting) << "the brush on its way back is not given out";
    up(centreOf(tool(3)));
    advance(0.4);

    armDiamond();
    // Kept as a point, so that every later press hits the same spot whatever the button is doing
    // at that moment.
    engine::Vec2 diamondButton = centreOf(tool(4));
    down(diamondButton);
    EXPECT_TRUE(level->diamondComplete->isVisible());
    move({300, 300});
    up({300, 300});
    advance(0.2);
    down(diamondButton);
    EXPECT_FALSE(level->placingDiamond);
    up(diamondButton);
    advance(0.4);
    EXPECT_FALSE(level->diamondComplete->isVisible());
    EXPECT_TRUE(tool(4)->isVisible());

    down(diamondButton);
    EXPECT_TRUE(level->placingDiamond);
    // Holding for 0.6 s outlasts the return from the first try, so a hide left over from it would
    // show up here.
    advance(0.6);
    EXPECT_TRUE(level->diamondComplete->isVisible()) << "no earlier return hides it in hand";
    // Reaching the half diamond places the stone during the move; the release that follows is not
    // what completes the step.
    move(centreOf(level->diamondHalf));
    EXPECT_FALSE(level->placingDiamond);
    up(centreOf(level->diamondHalf));
    advance(0.6);
    EXPECT_EQ(level->diamondHalf->opacity(), 255);
    EXPECT_TRUE(level->b5Ready);
}

TEST_F(Level3Ring, CategoryTapIsUnclaimedAndShowsItsSixThenAnItemFliesItsFullPictureOn) {
    // With unequal scales, screen and level coordinates differ, so a flight aimed with unconverted
    // screen points would miss the box checked below.
    level->setScale(1.0f, 0.8f);  // squeezed for a banner
    openDecorations();
    ASSERT_TRUE(level->gridButtonsNode->isVisible());
    EXPECT_FALSE(level->gridNode->isVisible()) << "no category button lies over \"b5\"";

    engine::Vec2 boxButton = centreOf(level->gridButtons[1]);
    down(boxButton);
    EXPECT_TRUE(level->gridNode->isVisible());
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(item(1, n)->isVisible()) << n;
        EXPECT_FALSE(item(0, n)->isVisible()) << n;
    }
    // The sparkle serves as a probe: it would follow the finger if the level had claimed the
    // touch.
    engine::Vec2 sparkle = level->touchSparkle->position();
    move(boxButton + engine::Vec2{30, -30});
    EXPECT_EQ(level->touchSparkle->position(), sparkle) << "an unclaimed touch has no moves";
    up(boxButton);

    forgetEffects();
    tapNode(item(1, 4));
    EXPECT_FALSE(level->gridNode->isVisible());
    advance(1.5);
    engine::Sprite* flyer = nullptr;
    // The flying picture has no member of its own, so it is found among the level's children by
    // its file name. At 1.5 s it has reached the box but still exists; 0.6 s later the box itself
    // wears the picture.
    for (engine::Node* child : level->children()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->pictureName() == "ring/item1/4.png")
            flyer = sprite;
    }
    ASSERT_NE(flyer, nullptr);
    engine::Sprite* box = level->decorTargets[1];
    EXPECT_NEAR(flyer->position().x, box->position().x, 0.5f);
    EXPECT_NEAR(flyer->position().y, box->position().y, 0.5f);
    advance(0.6);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->pictureName(), "ring/item1/4.png");
    EXPECT_TRUE(played("treatment_board.mp3"));
    EXPECT_TRUE(played("ring-making/speaking/2.mp3"));
    EXPECT_FLOAT_EQ(level->captureButton->scale(), 1.0f);
    EXPECT_EQ(level->captureButton->position(), (engine::Vec2{1100, 1100}));

    // The panel is closed: its next item needs a category tap first.
    tapNode(item(1, 2));
    // The first item had landed after the same 2.1 s, so an accepted tap would have changed the
    // box by now.
    advance(2.1);
    EXPECT_EQ(box->pictureName(), "ring/item1/4.png");
}

TEST_F(Level3Ring, NextLeavesWithAWrongTapSoundAndTakesNoStep) {
    level->b1Ready = true;
    // One tap now covers both buttons, and b1Ready staying up proves that the next button keeps
    // the touch to itself.
    tool(1)->setPosition(level->nextButton->position());  // under the next button
    tapNode(level->nextButton);
    // Fatal on purpose: with fewer than two sounds, size() - 2 would wrap round and index outside
    // the list.
    ASSERT_GE(effects().size(), 2u);
    EXPECT_EQ(effects()[effects().size() - 2], "selection.mp3");
    EXPECT_EQ(effects().back(), "wrong_tap1.mp3");
    EXPECT_TRUE(level->b1Ready) << "the ring did not come";
    EXPECT_NE(engine::Director::instance().targetScene(), level->scene());
}
