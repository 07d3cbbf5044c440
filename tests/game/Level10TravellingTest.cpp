// Level 10, travelling: the towel's rubbing rule and its release at the threshold, the design
// column's paging and its unclaimed arrows, the refused taps while a design flies, the tick
// after the column was opened again, taps out of turn and past their group, no next button, and
// the end with its voice over seeds.
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneTravelling.h"

namespace {

using engine::TouchPhase;
using Level = GamePlaySceneTravelling;

constexpr const char* kRubSound = "ship-cleaning/sponge-working.mp3";

}  // namespace

class Level10 : public LevelFixture<Level> {
protected:
    // Takes the towel and makes `moves` moves over the first dust spot, then lets go.
    void rubDust(int moves) { drag(level->stepButtons[0], level->dust[0], moves); }

    // The design picture `number` of the column.
    engine::Sprite* design(int number) const { return level->designs.sprite(0, number); }

    // The colour step chooses design 2 and confirms it.
    void playArmedSteps() override {
        // One pass over whatever the level has armed at this moment. Each flag is read just before
        // its tap, so a pass may take more than one step.
        Level* l = level;
        // The index is read once, before any tap can move it on. A pass therefore taps at most one
        // part, one map piece and one gear.
        const int i = l->index;
        // The 180 moves are a few more than the 176 the dust needs, so one rub finishes the step.
        // While the level is busy the towel is left alone.
        if (l->towelEnabled && !l->busy)
            rubDust(180);
        // Button 0 is the towel, handled above. Button 2 is skipped once the tick is enabled,
        // because tapping it then would open the column again instead of letting the tick confirm
        // the choice.
        for (int k : {1, 2, 3, 4})
            if ((k == 1 && l->partsEnabled) || (k == 2 && l->colourEnabled && !l->tickEnabled) ||
                (k == 3 && l->mapEnabled) || (k == 4 && l->repairEnabled))
                tapAt(l->stepButtons[k]);
        // Design 2 shows only while the column is open on its first page, so its visibility is
        // enough to tell that a choice is due.
        if (!l->wheelFlying && design(2)->isVisible())
            tapAt(design(2));
        if (l->tickEnabled && !l->wheelFlying)
            tapAt(l->tick);
        // The parts, map pieces and gears share one index but have seven, five and two entries.
        // The bound is tested first so that a flag is never read past the end of its array.
        if (i < 7 && l->partEnabled[i])
            tapAt(l->parts[i]);
        if (i < 5 && l->mapPieceEnabled[i])
            tapAt(l->mapPieces[i]);
        if (i < 2 && l->gearEnabled[i])
            tapAt(l->gears[i]);
        if (l->ropeEnabled)
            tapAt(l->ropeArea);
    }
};

TEST_F(Level10, The176thMoveCleansTheMirrorAndATowelLetGoAt80GoesBackKeepingTheDust) {
    advance(5.4);
    ASSERT_TRUE(level->towelEnabled);
    // Each move takes one step of opacity from both dust spots, though the towel stays over the
    // first: 255 - 175 = 80.
    rubDust(175);
    EXPECT_EQ(level->dust[0]->opacity(), 80);
    EXPECT_EQ(level->dust[1]->opacity(), 80);
    EXPECT_EQ(timesPlayed(kRubSound), 1);
    // Let go at exactly 80: the towel goes back and its sound stops.
    EXPECT_FALSE(level->busy);
    EXPECT_FALSE(level->rubSoundStarted);
    EXPECT_EQ(effects().back(), kStopAll);
    // Enough time for the towel to get back and its step button to show again.
    advance(0.6);
    EXPECT_TRUE(level->towelEnabled);
    EXPECT_FALSE(level->towel->isVisible());
    EXPECT_TRUE(level->stepItems[0]->isVisible());
    EXPECT_EQ(level->dust[0]->opacity(), 80);

    forgetEffects();
    // The fade goes on from 80, and this single move gives 79, the first value below the
    // threshold. A towel let go at 80 goes back; one at 79 ends the step.
    rubDust(1);
    EXPECT_EQ(level->dust[0]->opacity(), 79);
    EXPECT_FALSE(level->towelEnabled);
    // The next step is not armed in the same moment: there is a short gap in which neither the
    // towel nor the parts can be used.
    EXPECT_FALSE(level->partsEnabled);
    advance(0.6);
    EXPECT_TRUE(level->partsEnabled);
    EXPECT_FALSE(level->towel->isVisible());
    EXPECT_TRUE(played("ship-cleaning/speaking/through-useles-nut.mp3"));
}

TEST_F(Level10, ArrowsTurnTheTwoPagesBothWaysAndClaimNothing) {
    playUntil([this] { return level->colourEnabled; });
    tapAt(level->stepButtons[2]);
    ASSERT_TRUE(level->upArrow->isVisible());
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(design(n)->isVisible(), n <= 3) << n;
    EXPECT_FALSE(level->stepButtons[0]->isVisible());

    struct Turn {
        // A pointer to member lets the table name an arrow before any level exists; it is resolved
        // against the running level at each turn.
        engine::Node* Level::*arrow;
        int page;
    };
    // The page carries over from row to row, so the order matters: up goes 0, 1, 0 and down then
    // does the same from 0.
    const Turn turns[] = {
        {&Level::upArrow, 1}, {&Level::upArrow, 0}, {&Level::downArrow, 1}, {&Level::downArrow, 0}};
    for (const Turn& turn : turns) {
        const engine::Vec2 sparkleBefore = level->touchSparkle->position();
        touch(TouchPhase::Began, boxCentre(level->*turn.arrow));
        // The far corner would pull the sparkle a long way if the moves were delivered, so an
        // unchanged position is clear evidence that they were not.
        touch(TouchPhase::Moved, {10, 600});
        touch(TouchPhase::Ended, {10, 600});
        EXPECT_EQ(level->designs.page(), turn.page);
        EXPECT_EQ(level->touchSparkle->position(), sparkleBefore) << "unclaimed: no sparkle";
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(design(n)->isVisible(), (n - 1) / 3 == turn.page) << n;
    }
}

TEST_F(Level10, TapsWhileADesignFliesAreRefusedAndTheTickShowsTheStepButtonsAgain) {
    playUntil([this] { return level->colourEnabled; });
    tapAt(level->stepButtons[2]);
    // Design 5 is on the second page, since (5 - 1) / 3 = 1, so the page must be turned before it
    // can be tapped.
    tapAt(level->upArrow);
    tapAt(design(5));
    EXPECT_TRUE(level->wheelFlying);
    EXPECT_FALSE(level->upArrow->isVisible());
    // This is still in mid-flight; together with the 0.4 further down it makes 0.6, by which time
    // the design has landed.
    advance(0.2);
    forgetEffects();
    tapAt(level->homeButton);
    tapAt(level->stepButtons[2]);
    // A refused tap makes no sound at all, so even a button's click would fail here.
    EXPECT_TRUE(effects().empty());
    // Either no scene change was recorded or the last one recorded is this level, so the home tap
    // led nowhere.
    EXPECT_TRUE(scenes_.empty() || screenClass(scenes_.back()) == "GamePlaySceneTravelling");
    advance(0.4);
    EXPECT_FALSE(level->wheelFlying);
    EXPECT_EQ(level->steeringWheel->pictureName(), "steering/5.png");
    EXPECT_TRUE(level->tick->isVisible());
    EXPECT_TRUE(level->tickEnabled);
    EXPECT_TRUE(level->stepButtons[3]->isVisible());

    // The column opened again hides the step buttons; the tick brings them back.
    tapAt(level->stepButtons[2]);
    EXPECT_FALSE(level->stepButtons[3]->isVisible());
    tapAt(level->tick);
    // The tick confirms the design, which is what arms the map step.
    EXPECT_TRUE(level->mapEnabled);
    EXPECT_FALSE(level->tick->isVisible());
    EXPECT_FALSE(level->upArrow->isVisible());
    for (engine::Node* button : level->stepButtons)
        EXPECT_TRUE(button->isVisible());
}

TEST_F(Level10, TapsOutOfTurnOrPastTheirGroupDoNothing) {
    // After the seventh part the index stands at 6 until the map button: past the map's five
    // pieces and the two gears.
    playUntil([this] { return level->colourEnabled; });
    // Without this the taps below would prove little: an index of 6 is what makes every piece and
    // gear lie outside its turn.
    ASSERT_EQ(level->index, 6);
    forgetEffects();
    for (engine::Node* piece : level->mapPieces)
        tapAt(piece);
    for (engine::Node* gear : level->gears)
        tapAt(gear);
    EXPECT_FALSE(played("ship-cleaning/map-placed.mp3"));
    EXPECT_FALSE(played("selection.mp3"));

    playUntil([this] { return level->mapPieceEnabled[0]; });
    forgetEffects();
    // The first piece is the one in turn, so the third must be ignored although the map step has
    // begun. Tapping the first right after shows that the wrong tap did not block the step.
    tapAt(level->mapPieces[2]);
    EXPECT_FALSE(played("ship-cleaning/map-placed.mp3"));
    tapAt(level->mapPieces[0]);
    EXPECT_TRUE(played("ship-cleaning/map-placed.mp3"));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(Level10, ThereIsNoNextButtonSoATapAtTheOriginStaysInTheLevel) {
    advance(1.0);
    // The level has to cope with this pointer being null each time it tests a tap against its
    // buttons.
    EXPECT_EQ(level->nextButton, nullptr);
    tap({2, 2});
    tap({30, 20});
    EXPECT_TRUE(scenes_.empty() || screenClass(scenes_.back()) == "GamePlaySceneTravelling");
    EXPECT_TRUE(level->isSceneTouchEnable());
}

TEST_F(Level10, TheEndHidesNextAndHomeAndPlaysOneOfThreeExpressionVoices) {
    // The voice is drawn at random, so one run could hit a good index by luck. Several seeds, each
    // with a fresh level, cover more of the draws.
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The fixture's pointer must follow the restart, or the checks below would look at the
        // level before it.
        level = restartWithSeed(seed);
        ASSERT_NE(level, nullptr);
        // The last step is armed by hand, which skips the whole voyage for every seed.
        level->ropeEnabled = true;
        forgetEffects();
        tapAt(level->ropeArea);
        // The popup comes between 10.5 and 10.8 seconds after the rope is tapped; the two checks
        // on either side pin it to that gap.
        advance(10.5);
        EXPECT_EQ(findPopup(), nullptr);
        advance(0.3);
        LevelUp* popup = findPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->levelNumber, 10);
        EXPECT_FALSE(popup->popupNextButton->isVisible());
        EXPECT_EQ(level->homeButton->scaleX(), 0);
        int voices = 0;
        for (const std::string& effect : effects())
            if (effect.rfind("sounds/expressions/", 0) == 0) {
                ++voices;
                EXPECT_TRUE(effect == "sounds/expressions/0.mp3" ||
                            effect == "sounds/expressions/1.mp3" ||
                            effect == "sounds/expressions/2.mp3")
                    << effect;
            }
        // Counting the voices as well as checking their names catches both a silent end and two
        // voices at once.
        EXPECT_EQ(voices, 1);
    }
}

TEST_F(Level10, TheWholeVoyagePlaysThroughToThePopupWithoutAContentError) {
    playUntil([this] { return findPopup() != nullptr; }, 300);
    // This is the design playArmedSteps() taps, so the choice has lasted from the colour step to
    // the end.
    EXPECT_EQ(level->steeringWheel->pictureName(), "steering/2.png");
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}
