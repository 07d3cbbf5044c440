// Level 5, shoe making: the cutter's return, the laces' order, the polish threshold and the
// chosen design's picture, the grid choices and their tick, the end, leaving by next, and the
// cutter taken again while it is on its way home.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneShoeMaking.h"

namespace {

using engine::TouchPhase;
using Level = GamePlaySceneShoeMaking;

// The return test compares the cutter with this point once the way home is over, so the level has
// to put it back on these coordinates, not merely hide it somewhere near its button.
constexpr engine::Vec2 kCutterHome{92.83f, 493.73f};
// A point clear of the glass: lifting the finger here ends the drag without a cut, and the cutter
// stays armed.
constexpr engine::Vec2 kAwayFromTheGlass{200, 560};

}  // namespace

// Plays the level by its ready flags instead of a fixed timetable: a pass serves whatever is armed
// at that moment, so a test can stop at any step with playUntil and take over from there. A test
// that wants its own shoe or flower sets the matching picked flag first.
class Level5 : public LevelFixture<Level> {
protected:
    // Shoe 1, flower 1 and heel 1 are picked once their grid is up, unless marked picked
    // already.
    void playArmedSteps() override {
        // Read afresh on each call, because the restart tests point level at a new scene.
        Level* l = level;
        // The dragging check keeps a second press from starting while the cutter is already in the
        // hand. One move is enough, since the cut starts on the first move that reaches the glass.
        if (l->cutterReady && !l->draggingCutter)
            drag(l->toolButtons[1], l->glassWindow, 1);
        if (l->cutterAgainReady)
            tapAt(l->cutterTool);
        if (l->needleReady && !l->draggingNeedle)
            drag(l->toolButtons[2], l->glassWindow, 1);
        if (l->needleTap2Ready || l->needleTap3Ready)
            tapAt(l->needleTool);
        // Holes and flags are numbered from 1 here. Going upwards matches the order the level
        // demands, as a tap on a later hole does nothing until the one before it is done.
        for (int n = 1; n <= 3; ++n)
            if (l->laceReady[n])
                tapAt(l->laceHoles[n]);
        pickOnce(shoePicked, l->shoeCells[1]);
        // Each move adds 1 to the polished shoe's opacity and the 241st completes it, so 245 moves
        // finish the job in one drag with four to spare.
        if (l->polishReady)
            drag(l->toolButtons[3], l->shoeNode, 245);
        if (l->flowerButtonReady)
            tapAt(l->toolButtons[4]);
        pickOnce(flowerPicked, l->flowerCells[1]);
        // The flower and the heel share one tick node, and the two ready flags tell which choice a
        // tap on it confirms.
        if (l->flowerTickReady)
            tapAt(l->tickNode);
        if (l->heelCutterReady)
            tapAt(l->heelCutter);
        if (l->heelButtonReady)
            tapAt(l->toolButtons[5]);
        pickOnce(heelPicked, l->heelCells[1]);
        if (l->heelTickReady)
            tapAt(l->tickNode);
    }

    // Taps `cell` the first time its grid is up and settled (its attract clip loops).
    void pickOnce(bool& picked, engine::Node* cell) {
        // All the conditions must hold before the tap, because picked is set without checking that
        // the tap took effect. A tap made while the grid is still sliding in or touches are locked
        // would be lost and never repeated, and the level would wait for a choice for good.
        if (!picked && onStage(cell) && level->sceneTimeline->isLooping() &&
            level->isSceneTouchEnable()) {
            tapAt(cell);
            picked = true;
        }
    }

    // Whether a grid cell stands inside the 960 x 640 stage (its grid is up).
    static bool onStage(engine::Node* cell) {
        return engine::Rect{0, 0, 960, 640}.containsPoint(boxCentre(cell));
    }

    // These belong to the fixture, not to the scene, so they outlive a restart and have to be
    // cleared by hand before a second playthrough.
    bool shoePicked = false, flowerPicked = false, heelPicked = false;
};

TEST_F(Level5, ACutterLetGoBeforeTheGlassGoesBackIntoItsButtonAndCanBeTakenAgain) {
    advance(12.4);
    ASSERT_TRUE(level->cutterReady);
    // The press alone swaps the icon for the tool; no move is needed before the cutter shows.
    touch(TouchPhase::Began, boxCentre(level->toolButtons[1]));
    EXPECT_TRUE(level->cutterTool->isVisible());
    EXPECT_FALSE(level->buttonIcons[1]->isVisible());
    touch(TouchPhase::Moved, kAwayFromTheGlass);
    EXPECT_EQ(level->cutterTool->position(), kAwayFromTheGlass);
    EXPECT_FALSE(level->touchSparkle->isActive()) << "the cutter takes the sparkle's place";
    touch(TouchPhase::Ended, kAwayFromTheGlass);
    // Letting go does not restart the button bar at once. Its clip waits until the cutter is home,
    // which the checks after the next 0.6 s confirm.
    EXPECT_FALSE(level->buttonBarTimeline->isPlaying());

    advance(0.6);
    EXPECT_EQ(level->cutterTool->position(), kCutterHome);
    EXPECT_FALSE(level->cutterTool->isVisible());
    EXPECT_TRUE(level->buttonIcons[1]->isVisible());
    EXPECT_TRUE(level->buttonBarTimeline->isPlaying());
    EXPECT_TRUE(level->buttonBarTimeline->isLooping());
    EXPECT_TRUE(level->cutterReady);

    // Taken again, onto the glass: the cutting sound starts on the first move that reaches it.
    forgetEffects();
    drag(level->toolButtons[1], level->glassWindow, 1);
    EXPECT_EQ(timesPlayed("shoes-making/cutter.mp3"), 1);
    EXPECT_FALSE(level->cutterReady);
    advance(6.9);
    EXPECT_TRUE(level->cutterAgainReady);
    // The last entry in the log is the stop-all, so the cutting sound is no longer running when
    // the second cutter step is armed.
    EXPECT_EQ(effects()[effects().size() - 1], kStopAll);
}

TEST_F(Level5, ACutterTakenAgainOnItsWayHomeStaysVisibleInTheHand) {
    advance(12.4);
    touch(TouchPhase::Began, boxCentre(level->toolButtons[1]));
    touch(TouchPhase::Moved, kAwayFromTheGlass);
    touch(TouchPhase::Ended, kAwayFromTheGlass);
    advance(0.2);  // on its way home
    touch(TouchPhase::Began, boxCentre(level->toolButtons[1]));
    touch(TouchPhase::Moved, kAwayFromTheGlass);
    // The clock now stands 0.8 s after the first release. An undisturbed return is over within 0.6
    // s, so if the second press had not cancelled it, its last step would already have hidden the
    // cutter and started the clip.
    advance(0.6);
    EXPECT_TRUE(level->cutterTool->isVisible()) << "the old return did not hide it";
    EXPECT_EQ(level->cutterTool->position(), kAwayFromTheGlass);
    EXPECT_FALSE(level->buttonBarTimeline->isPlaying()) << "nor start the attract clip";
    // The bar is held on this frame while the tool is out, not merely paused wherever its loop
    // happened to be.
    EXPECT_EQ(level->buttonBarTimeline->currentFrame(), 70);
    touch(TouchPhase::Ended, kAwayFromTheGlass);
}

TEST_F(Level5, TheLacesGoInOrder) {
    // Stops with the first lace armed but not yet tapped, which the taps below depend on.
    playUntil([this] { return level->laceReady[1]; });
    forgetEffects();
    // Early taps must be ignored altogether: no sound, and no later lace armed out of turn.
    tapAt(level->laceHoles[2]);
    tapAt(level->laceHoles[3]);
    EXPECT_FALSE(played("shoes-making/strips-ok.mp3"));
    EXPECT_FALSE(level->laceReady[2]);
    tapAt(level->laceHoles[1]);
    EXPECT_EQ(timesPlayed("shoes-making/strips-ok.mp3"), 1);
    // No time has passed since the tap, so the jump to this frame is made by the tap itself. The
    // hint hand is hidden in the same step and comes back with the next lace.
    EXPECT_EQ(level->sceneTimeline->currentFrame(), 1055);
    EXPECT_FALSE(level->hintHand->isVisible());
    advance(0.5);
    EXPECT_TRUE(level->laceReady[2]);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_NEAR(level->hintHand->position().y, 350, 5) << "give or take its shake";
}

TEST_F(Level5, Shoe4IsPolishedOnThe241stMoveAndKeepsItsPolishWhenLetGo) {
    // Keeps playArmedSteps from choosing shoe 1, so that the grid stays up for the tap on shoe 4.
    shoePicked = true;
    playUntil([this] { return onStage(level->shoeCells[4]); });
    advance(1.2);
    tapAt(level->shoeCells[4]);
    EXPECT_FALSE(level->isSceneTouchEnable());
    advance(0.9);
    ASSERT_TRUE(level->polishReady);
    EXPECT_TRUE(level->isSceneTouchEnable());
    EXPECT_EQ(level->shoeNode->opacity(), 0);

    drag(level->toolButtons[3], level->shoeNode, 120);
    EXPECT_EQ(level->shoeNode->pictureName(), "shoeMaking/4.png");
    EXPECT_EQ(level->shoeNode->opacity(), 120);
    // The base fades as the polished picture comes in: after 120 moves they stand at 120 and 255 -
    // 120 = 135.
    EXPECT_EQ(level->shoeBase[1]->opacity(), 135);
    EXPECT_FALSE(level->rubStars->isActive()) << "the stars stop when the polish is let go";
    advance(0.6);
    // The second drag goes on from where the first ended: 120 + 120 = 240, which is still one move
    // short of the threshold.
    drag(level->toolButtons[3], level->shoeNode, 120);
    EXPECT_TRUE(level->polishReady);
    EXPECT_EQ(level->shoeNode->opacity(), 240);
    advance(0.6);
    forgetEffects();
    drag(level->toolButtons[3], level->shoeNode, 1);
    EXPECT_FALSE(level->polishReady);
    // The 241st move does not leave the opacity at 241. Completion snaps the polished picture to
    // 255 and the base to 0, so nothing of the dull shoe shows through.
    EXPECT_EQ(level->shoeNode->opacity(), 255);
    EXPECT_EQ(level->shoeBase[2]->opacity(), 0);
    EXPECT_TRUE(played("sounds/completion.mp3"));
    advance(1.7);
    EXPECT_TRUE(level->flowerButtonReady);
}

TEST_F(Level5, TheLastFlowerChosenIsTheOneOnTheShoeAndTheTickWaitsForTheFlight) {
    flowerPicked = true;
    playUntil([this] { return onStage(level->flowerCells[6]); });
    advance(1.2);
    tapAt(level->flowerCells[3]);
    // The same tap is kept in two countings: flowerIndex from 0 and chosenIndex from 1. The
    // picture's file number follows the second.
    EXPECT_EQ(level->flowerIndex, 2);
    EXPECT_EQ(level->chosenIndex, 3);
    advance(0.3);
    forgetEffects();
    // This tap comes 0.3 s into the flight with a freshly cleared log, so any sound at all would
    // show that the tick had reacted.
    tapAt(level->tickNode);
    EXPECT_TRUE(effects().empty()) << "the tick is not armed while the flower flies";
    advance(0.4);
    EXPECT_TRUE(level->flowerTickReady);
    EXPECT_EQ(level->flowerNode->pictureName(), "flowers/3.png");
    EXPECT_TRUE(level->tickNode->isVisible());

    tapAt(level->flowerCells[5]);
    // A new choice takes the tick's arming back at once; otherwise a quick tap could confirm while
    // the shoe still shows flower 3.
    EXPECT_FALSE(level->flowerTickReady);
    advance(0.7);
    EXPECT_EQ(level->flowerNode->pictureName(), "flowers/5.png");
    EXPECT_EQ(level->flowerFlyer->position(), engine::Vec2(880, 349));
    tapAt(level->tickNode);
    frames(1);
    EXPECT_TRUE(played("whooshOut.mp3"));
    EXPECT_FALSE(level->tickNode->isVisible());
    advance(2.3);
    EXPECT_TRUE(level->heelCutterReady);
}

TEST_F(Level5, TheHeelTickEndsTheLevelWithThePopupFor5After4Point66Seconds) {
    playUntil([this] { return level->heelTickReady; });
    EXPECT_EQ(level->heelNode->pictureName(), "heels/1.png");
    forgetEffects();
    tapAt(level->tickNode);
    EXPECT_FALSE(level->buttonBar->isVisible());
    advance(1.1);
    EXPECT_TRUE(played("popup22.mp3"));
    // With the 1.1 s above this makes 4.6 s, just short of the 4.66 s delay. The next 0.1 s brings
    // it to 4.7 s, so the two checks close in on the moment the popup appears.
    advance(3.5);
    EXPECT_EQ(findPopup(), nullptr);
    advance(0.1);
    LevelUp* popup = findPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelNumber, 5);
    EXPECT_EQ(popup->localZOrder(), 20);
}

TEST_F(Level5, OverSeveralSeedsTheRatingIsOneOrTwoStarsAndNoExpressionVoiceIsHeard) {
    for (long seed : {1L, 2L, 3L, 7L, 11L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        level = restartWithSeed(seed);
        ASSERT_NE(level, nullptr);
        // Without this the second round would count its choices as made, never tap a cell, and
        // never reach the popup.
        shoePicked = flowerPicked = heelPicked = false;
        forgetEffects();
        playUntil([this] { return findPopup() != nullptr; });
        advance(0.2);
        int rating = findPopup()->starRating;
        EXPECT_TRUE(rating == 1 || rating == 2) << rating;
        // Searching backwards from position 0 can match only at the very start, so rfind gives 0
        // exactly when the name begins with the prefix.
        for (const std::string& effect : effects())
            EXPECT_NE(effect.rfind("expressions/", 0), 0u) << effect;
    }
}

TEST_F(Level5, NextLeavesForLevel6AtAnyTimeWithoutASound) {
    // The first time is early in the intro; the second is after the cutter has been armed, which
    // has happened by 12.4 s.
    for (double at : {0.5, 14.0}) {
        SCOPED_TRACE(at);
        level = restart();
        ASSERT_NE(level, nullptr);
        advance(at);
        forgetEffects();
        // Cleared after the restart, so that the list holds only the scene brought in by the tap.
        scenes_.clear();
        tapAt(level->nextButton);
        ASSERT_EQ(scenes_.size(), 1u);
        EXPECT_EQ(screenClass(scenes_.back()), "GamePlaySceneMakeUp");
        EXPECT_EQ(effects(), std::vector<std::string>{kStopAll});
    }
}
