// Level 8, the wedding: released drags go back and re-arm, the cracker's count across pulls,
// taps out of turn and at an index past its group, the camera's loop and the end, the success
// cue over seeds, and next at any time.
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneWedding.h"

namespace {

using engine::TouchPhase;
using Level = GamePlaySceneWedding;

// The pull loop's name, kept here because the cracker test counts its starts across two pulls and
// must match the recorded effect exactly.
constexpr const char* kCrackerLoop = "completion-2.mp3";

}  // namespace

// Gives playUntil a way through the level: a test names the flag it wants to stop at, and
// playArmedSteps takes what comes before it.
class Level8 : public LevelFixture<Level> {
protected:
    // Flags are read afresh at each check, so a step that arms another one at once can have it
    // taken in the same frame. The vase, balloons and cracker also wait for busy to clear, since
    // busy marks something already held.
    void playArmedSteps() override {
        Level* l = level;
        if (l->vaseEnabled && !l->busy)
            drag(l->decorationButtons[0], l->vasePlaces[0]);
        if (l->balloonsEnabled && !l->busy)
            drag(l->decorationButtons[1], l->vasePlaces[1]);
        if (l->petalsEnabled)
            tapAt(l->decorationButtons[2]);
        // One index serves both groups, three strings and two rings, so its bound is tested before
        // either array is read. At index 2 the third string can still be looked up, while the ring
        // check stops short of reading past its end.
        if (l->index < 3 && l->stringEnabled[l->index])
            tapAt(l->strings[l->index]);
        if (l->index < 2 && l->ringEnabled[l->index])
            tapAt(l->rings[l->index]);
        // Pulling the cracker onto its own middle is enough, because moves are counted and not
        // distance. One more than kCrackerMoves, 260 in all, pops it in a single pull.
        if (l->crackerEnabled && !l->busy)
            drag(l->crackerArea, l->crackerArea, Level::kCrackerMoves + 1);
        if (l->focusEnabled)
            tapAt(l->focusButton);
        if (l->shutterEnabled)
            tapAt(l->shutterButton);
    }

    // Moves end a float's rounding away from their goal.
    static void expectAt(engine::Node* node, engine::Vec2 at) {
        // Goals are decimals such as 58.36, so each axis may be off by a thousandth instead of
        // having to match exactly.
        EXPECT_NEAR(node->position().x, at.x, 1e-3);
        EXPECT_NEAR(node->position().y, at.y, 1e-3);
    }

    // The success cue played since the last forgetEffects(), or "".
    std::string successCue() const {
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test. The first match wins, so effects must be forgotten between runs or an older
        // cue would answer.
        for (const std::string& effect : effects())
            if (effect.rfind("sounds/success_", 0) == 0)
                return effect;
        return "";
    }
};

TEST_F(Level8, ReleasedDecorationsGoBackAndReArmTheirStep) {
    advance(4.7);
    ASSERT_TRUE(level->vaseEnabled);

    // The vase let go in the middle of the hall flies back and its button blinks again.
    touch(TouchPhase::Began, boxCentre(level->decorationButtons[0]));
    EXPECT_TRUE(level->busy);
    EXPECT_TRUE(level->vase->isVisible());
    EXPECT_EQ(level->vasePlaces[0]->opacity(), 50);
    // This point lies off the vase places, so the release counts as a miss.
    touch(TouchPhase::Moved, {480, 560});
    touch(TouchPhase::Ended, {480, 560});
    // The step is disarmed while the vase is in flight, though busy clears at the release. It arms
    // again only once the vase is home, which 0.6 s covers.
    EXPECT_FALSE(level->vaseEnabled);
    EXPECT_FALSE(level->busy);
    EXPECT_EQ(level->vasePlaces[1]->opacity(), 0);
    advance(0.6);
    EXPECT_TRUE(level->vaseEnabled);
    EXPECT_FALSE(level->vase->isVisible());
    expectAt(level->vase, {58.36f, 403.14f});
    EXPECT_TRUE(level->sceneTimeline->isLooping());

    // Dropped on a vase place it fades, the places come up and the balloons follow.
    forgetEffects();
    // Either place takes the vase: this drop uses the second one, playArmedSteps the first.
    drag(level->decorationButtons[0], level->vasePlaces[1]);
    EXPECT_TRUE(played("marriage-scene/speaking/while-decoration (1).mp3"));
    // The voice starts with the drop, but the balloons wait for the fade, so their flag is still
    // off here and on 1.1 s later.
    EXPECT_FALSE(level->balloonsEnabled);
    advance(1.1);
    EXPECT_EQ(level->vasePlaces[0]->opacity(), 255);
    EXPECT_TRUE(level->balloonsEnabled);
    EXPECT_FALSE(level->vaseEnabled);

    // The balloons go back the same way, then land by the pointer.
    drag(level->decorationButtons[1], level->decorationButtons[2]);
    EXPECT_FALSE(level->pointer->isVisible());
    advance(0.6);
    EXPECT_TRUE(level->balloonsEnabled);
    EXPECT_FALSE(level->balloons->isVisible());
    // The pointer shows while the balloons are held and marks their target, so its box is read
    // after the touch has begun.
    touch(TouchPhase::Began, boxCentre(level->decorationButtons[1]));
    EXPECT_TRUE(level->pointer->isVisible());
    touch(TouchPhase::Moved, boxCentre(level->pointer));
    touch(TouchPhase::Ended, boxCentre(level->pointer));
    EXPECT_TRUE(played("marriage-scene/speaking/while-decoration (2).mp3"));
    advance(0.6);
    expectAt(level->balloons, {739.81f, 381.34f});
    EXPECT_TRUE(level->petalsEnabled);
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(Level8, TheCrackerKeepsItsCountAcrossPullsAndPopsOnThe260thMove) {
    playUntil([this] { return level->crackerEnabled; });
    forgetEffects();

    // All 259 moves go to the same point and still count, one for each move event. That leaves the
    // count one short of the pop.
    touch(TouchPhase::Began, boxCentre(level->crackerArea));
    for (int i = 0; i < Level::kCrackerMoves; ++i)
        touch(TouchPhase::Moved, {300, 300});
    EXPECT_TRUE(level->crackerParticle->isVisible());
    touch(TouchPhase::Ended, {300, 300});
    EXPECT_EQ(level->crackerCount, 259);
    // Letting go hides the particles but leaves the count at 259 for the next pull.
    EXPECT_FALSE(level->crackerParticle->isVisible());
    EXPECT_EQ(timesPlayed(kCrackerLoop), 1);
    advance(0.6);
    ASSERT_TRUE(level->crackerEnabled);
    expectAt(level->partyCracker, {341.43f, 249.97f});

    // The next pull needs one move; the loop is not started again and stops at the pop.
    touch(TouchPhase::Began, boxCentre(level->crackerArea));
    // This move takes the count from 259 to 260, and the pop comes on the move itself: the step
    // and busy are cleared while the finger is still down.
    touch(TouchPhase::Moved, {320, 300});
    EXPECT_FALSE(level->crackerEnabled);
    EXPECT_FALSE(level->busy);
    EXPECT_EQ(timesPlayed(kCrackerLoop), 1);
    EXPECT_EQ(effects().back(), kStopAll);
    touch(TouchPhase::Moved, {330, 300});
    touch(TouchPhase::Ended, {330, 300});
    EXPECT_EQ(level->crackerCount, 260) << "a move after the pop counts nothing";

    // The count is cleared within 2.1 s of the pop, while the focus step is still off. It arms in
    // the following second, once the camera is back at the origin.
    advance(2.1);
    EXPECT_EQ(level->crackerCount, 0);
    EXPECT_FALSE(level->roseFalling->isVisible());
    EXPECT_FALSE(level->focusEnabled);
    advance(1.0);
    expectAt(level->camera, {0, 0});
    EXPECT_TRUE(level->focusEnabled);
    EXPECT_TRUE(level->pointer->isVisible());
    EXPECT_TRUE(played("marriage-scene/speaking/take-a-picture.mp3"));
}

TEST_F(Level8, TapsOutOfTurnOrPastTheirGroupDoNothing) {
    // playUntil tests its condition before it plays a step, so it returns with the first string
    // armed and not yet plucked.
    playUntil([this] { return level->stringEnabled[0]; });
    forgetEffects();
    tapAt(level->strings[1]);
    tapAt(level->strings[2]);
    EXPECT_FALSE(played("marriage-scene/guitar-wiresok (2).mp3"));
    EXPECT_FALSE(played("marriage-scene/guitar-wiresok (3).mp3"));
    EXPECT_TRUE(level->stringEnabled[0]);

    // After the third string the index stands at 2 until the rings come: every tap then
    // looks at a ring past the two there are.
    playUntil([this] { return level->index == 2 && !level->stringEnabled[2]; });
    forgetEffects();
    // Up to 90 frames, or 3 s, of taps on both rings. The flag is tested before each round, so the
    // loop ends before it would tap an armed ring.
    for (int frame = 0; frame < 90 && !level->ringEnabled[0]; ++frame) {
        tapAt(level->rings[0]);
        tapAt(level->rings[1]);
        frames(1);
    }
    EXPECT_FALSE(played("marriage-scene/ring-wear.mp3"));
    // Covers a ring that arms later than the 90 frames. If it is armed already, this returns at
    // once and leaves the ring untapped.
    playUntil([this] { return level->ringEnabled[0]; });
    tapAt(level->rings[1]);
    EXPECT_FALSE(played("marriage-scene/ring-wear.mp3")) << "ring 1 waits for ring 0";
    tapAt(level->rings[0]);
    EXPECT_TRUE(played("marriage-scene/ring-wear.mp3"));
}

TEST_F(Level8, TheFocusLoopStopsAfterThreeSecondsAndTheShutterEndsWithThePopup) {
    playUntil([this] { return level->focusEnabled; });
    forgetEffects();
    tapAt(level->focusButton);
    // The whole list is compared, so the tap may start nothing besides the selection sound.
    EXPECT_EQ(effects(), (std::vector<std::string>{"selection.mp3"}));
    EXPECT_FALSE(level->pointer->isVisible());
    // The checks at 2.9 s and 3.1 s close in on the three seconds from both sides: the shutter is
    // off at the first and armed at the second.
    advance(2.9);
    EXPECT_FALSE(level->shutterEnabled);
    advance(0.2);
    EXPECT_EQ(effects().back(), kStopAll);
    EXPECT_TRUE(level->shutterEnabled);
    expectAt(level->pointer, {611.55f, 310.86f});

    tapAt(level->shutterButton);
    EXPECT_TRUE(played("Camera.mp3"));
    // Times add up from the shutter's tap: the spoken line by 3.9 s with no popup yet, the kiss
    // sound by 5.9 s, the popup by 7.9 s.
    advance(3.9);
    EXPECT_TRUE(played("marriage-scene/speaking/kiss-the-bride.mp3"));
    EXPECT_EQ(findPopup(), nullptr);
    advance(2.0);
    EXPECT_TRUE(played("marriage-scene/while-kiss.mp3"));
    advance(2.0);
    LevelUp* popup = findPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelNumber, 8);
    EXPECT_EQ(popup->localZOrder(), 20);
    // Both corner buttons have shrunk to nothing by the time the popup is up.
    EXPECT_EQ(level->nextButton->scaleX(), 0);
    EXPECT_EQ(level->homeButton->scaleX(), 0);
    EXPECT_NE(successCue(), "");
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(Level8, OverSeveralSeedsTheEndCueIsOneOfThreeSuccessSounds) {
    // Each seed must give one of the three cues; the test does not ask that all three turn up.
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each restart builds a new layer, so the pointer has to be taken again before anything is
        // armed on it.
        level = restartWithSeed(seed);
        ASSERT_NE(level, nullptr);
        // The shutter's own box answers wherever the camera stands.
        level->shutterEnabled = true;
        // Without this the cue of the seed before would be found first.
        forgetEffects();
        tapAt(level->shutterButton);
        // Just past the 7.9 s by which the popup is up after the shutter.
        advance(8);
        ASSERT_NE(findPopup(), nullptr);
        const std::string cue = successCue();
        EXPECT_TRUE(cue == "sounds/success_0.mp3" || cue == "sounds/success_1.mp3" ||
                    cue == "sounds/success_2.mp3")
            << cue;
    }
}

TEST_F(Level8, NextLeavesForLevel9AtAnyTimeWithoutThePopup) {
    advance(1.0);
    forgetEffects();
    tapAt(level->nextButton);
    // Stops the test here if no scene was started, as back() on an empty list is undefined.
    ASSERT_FALSE(scenes_.empty());
    EXPECT_EQ(screenClass(scenes_.back()), "GamePlayScenePlanting");
    // Leaving stops the sounds and plays nothing, not even a selection sound.
    EXPECT_EQ(effects(), (std::vector<std::string>{kStopAll}));
    EXPECT_EQ(findPopup(), nullptr);
}

TEST_F(Level8, HomeJustBeforeTheFinishBringsNoPopupOrCueOverTheMap) {
    // When the finish comes after the shutter: the frame the buttons start to shrink.
    level->shutterEnabled = true;
    tapAt(level->shutterButton);
    int finish = 0;
    // Counts frames until the home button first drops below full size, for at most 360 frames or
    // 12 s.
    while (finish < 30 * 12 && level->homeButton->scaleX() >= 1.0f && !findPopup()) {
        frames(1);
        ++finish;
    }
    // Running out of frames would make the count meaningless for the second run.
    ASSERT_LT(finish, 30 * 12);

    level = restart();
    ASSERT_NE(level, nullptr);
    level->shutterEnabled = true;
    tapAt(level->shutterButton);
    frames(finish - 4);  // 0.13 s before
    Level* left = level;
    // Holds a reference to the layer after home has replaced its scene, so findPopup and the last
    // check can still read it.
    engine::RefPtr<engine::Node> keep(left);
    forgetEffects();
    tapAt(level->homeButton);
    ASSERT_EQ(screenClass(engine::Director::instance().targetScene()), "GamePlaySceneSelection");
    // Far longer than the four frames that were left, so a finish still pending would have shown
    // itself.
    advance(3);
    EXPECT_EQ(screenClass(engine::Director::instance().runningScene()), "GamePlaySceneSelection");
    EXPECT_EQ(findPopup(), nullptr);
    EXPECT_EQ(successCue(), "");
    EXPECT_FLOAT_EQ(left->homeButton->scaleX(), 1.0f) << "the finish went on after home";
}
