// Level 9, planting: taps out of turn and at an index past their group, a seed bag dropped off
// its hole, a second touch while a bag is held, the two girls of the waterings, the hint hand
// over the ribbon's drag, and the end with its success cue over seeds.
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlayScenePlanting.h"

namespace {

using engine::TouchPhase;
using Level = GamePlayScenePlanting;

// Where the first seed bag rests, and so where it must be again after a missed drop.
constexpr engine::Vec2 kBagSpot{416.65f, 390.6f};
// Where the hint hand is parked when it has nothing to show, beyond a 960 by 640 picture.
constexpr engine::Vec2 kHintAway{1100, 1100};

}  // namespace

// Plays the garden's steps for playUntil, so a test can stop at the step it is about.
class Level9 : public LevelFixture<Level> {
protected:
    void playArmedSteps() override {
        Level* l = level;
        // The index is read once, so a step that moves it on does not change which places the
        // later checks look at in this frame. Dog and digger have two places, bags and germs four,
        // hence the different bounds.
        const int i = l->index;
        if (i < 2 && l->dogEnabled[i])
            tapAt(l->dog);
        if (i < 2 && l->diggerEnabled[i])
            tapAt(l->digger);
        if (i < 4 && l->seedEnabled[i] && !l->busy)
            drag(l->seedBags[i], l->holes[i]);
        // One tap serves all the waterings. The first answers the hidden girl, but her box also
        // covers the middle of girl2, so the same point works there too.
        if (l->wateringEnabled || l->girlWateringArmed(i) || l->waterAgainEnabled)
            tapAt(l->girl2);
        // The third seed bag is tapped again here as the fertilizer, with no drag this time.
        if (l->fertilizerEnabled)
            tapAt(l->seedBags[2]);
        if (i < 4 && l->germEnabled[i])
            tapAt(l->germs[i]);
        if (l->decorationEnabled)
            tapAt(l->decorationButtons[0]);
        if (l->ribbonEnabled && !l->busy)
            drag(l->decorationButtons[1], l->flowerTarget);
        if (l->tagEnabled && !l->busy)
            drag(l->decorationButtons[2], l->flowerTarget);
    }
};

TEST_F(Level9, TapsOutOfTurnOrPastTheirGroupDoNothing) {
    advance(8.1);
    ASSERT_TRUE(level->dogEnabled[0]);
    tapAt(level->digger);
    tapAt(level->seedBags[1]);
    tapAt(level->girl2);
    // An accepted tap would play the selection sound, so its absence shows that none of the three
    // was taken.
    EXPECT_FALSE(played("selection.mp3"));
    EXPECT_FALSE(level->busy);

    // During the digger and the bags the index runs past the dog's two holes, and before the
    // first watering it is 0, below the girl's places 1 to 3: nothing is read past its end.
    playUntil([this] { return level->seedEnabled[2]; });
    forgetEffects();
    tapAt(level->dog);
    tapAt(level->digger);
    tapAt(level->girl2);
    EXPECT_FALSE(played("selection.mp3"));
    playUntil([this] { return level->wateringEnabled; });
    EXPECT_EQ(level->index, 0);
    // The girl's places start at 1, so asking for place 0 has to answer false and not read below
    // them.
    EXPECT_FALSE(level->girlWateringArmed(0));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(Level9, ABagDroppedOffItsHoleFliesBackAndASecondTouchMeanwhileIsNotClaimed) {
    playUntil([this] { return level->seedEnabled[0]; });
    engine::Node* bag = level->seedBags[0];
    touch(TouchPhase::Began, boxCentre(bag));
    ASSERT_TRUE(level->busy);
    touch(TouchPhase::Moved, {700, 500});

    // A second finger is refused, so its moves neither drag the bag nor move the sparkle.
    auto& dispatcher = engine::Director::instance().eventDispatcher();
    // Sent straight to the dispatcher with its own touch id, 2, while the first finger still holds
    // the bag.
    dispatcher.dispatchTouch(TouchPhase::Began, 2, {200, 500});
    dispatcher.dispatchTouch(TouchPhase::Moved, 2, boxCentre(level->holes[0]));
    dispatcher.dispatchTouch(TouchPhase::Ended, 2, boxCentre(level->holes[0]));
    // Bag and sparkle both stay at the first finger's last point, although the second one moved
    // onto the hole.
    EXPECT_EQ(bag->position(), (engine::Vec2{700, 500}));
    EXPECT_EQ(level->touchSparkle->position(), (engine::Vec2{700, 500}));
    // Lifting the second finger over the hole does not drop the bag either.
    EXPECT_TRUE(level->busy);

    touch(TouchPhase::Ended, {700, 500});
    EXPECT_FALSE(level->busy);
    // Disarmed during the flight home, so the bag cannot be taken again until it has landed.
    EXPECT_FALSE(level->seedEnabled[0]);
    advance(0.6);
    EXPECT_NEAR(bag->position().x, kBagSpot.x, 1e-3);
    EXPECT_NEAR(bag->position().y, kBagSpot.y, 1e-3);
    EXPECT_TRUE(level->seedEnabled[0]);
    EXPECT_TRUE(level->sceneTimeline->isLooping());

    forgetEffects();
    drag(bag, level->holes[0]);
    advance(0.6);
    EXPECT_TRUE(played("planting-scene/seed-pouring.mp3"));
    // The looping wait has given way to the pouring part of the timeline, frames 925 to 1005.
    EXPECT_EQ(level->sceneTimeline->startFrame(), 925);
    EXPECT_EQ(level->sceneTimeline->endFrame(), 1005);
    advance(2.9);
    EXPECT_TRUE(level->seedEnabled[1]);
    // The index moves from 0 to 1 as the second bag arms, keeping flag and index in step.
    EXPECT_EQ(level->index, 1);
}

TEST_F(Level9, TheFirstWateringAnswersTheHiddenGirlAndTheLaterOnesTheWateringGirl) {
    playUntil([this] { return level->wateringEnabled; });
    // An invisible node still answers here: the level tests the girl's box, not whether she shows.
    ASSERT_FALSE(level->girl->isVisible());
    // The hidden girl's box covers the watering girl; a point in it above her waters.
    const engine::Rect girlBox = level->girl->boundingBox();
    const engine::Rect wateringGirlBox = level->girl2->boundingBox();
    ASSERT_TRUE(girlBox.containsPoint({wateringGirlBox.midX(), wateringGirlBox.midY()}));
    // Two units under the top edge of the hidden girl's box, at its middle. The check below makes
    // sure the point misses the watering girl, or the test could not tell the two apart.
    const engine::Vec2 girlOnly{girlBox.midX(), girlBox.maxY() - 2};
    ASSERT_FALSE(wateringGirlBox.containsPoint(girlOnly));

    tap(girlOnly);
    EXPECT_FALSE(level->wateringEnabled);
    advance(1.1);
    EXPECT_TRUE(played("shower.mp3"));
    advance(3.0);
    ASSERT_TRUE(level->girlWateringArmed(1));

    forgetEffects();
    // The very point that started the first watering must now do nothing.
    tap(girlOnly);
    EXPECT_TRUE(level->girlWateringArmed(1)) << "the later waterings answer the watering girl";
    // The sound is checked with no time passing, whereas the first watering was given 1.1 s.
    tapAt(level->girl2);
    EXPECT_FALSE(level->girlWateringArmed(1));
    EXPECT_TRUE(played("shower.mp3")) << "the second place waters at once";
}

TEST_F(Level9, TheRibbonHoldsTheHintHandOnTheFlowerAndGoesHomeWhenLetGo) {
    playUntil([this] { return level->ribbonEnabled; });
    touch(TouchPhase::Began, boxCentre(level->decorationButtons[1]));
    EXPECT_TRUE(level->ribbon->isVisible());
    touch(TouchPhase::Moved, {700, 500});
    // The hand stays on the flower while the finger is elsewhere, so it marks the target and does
    // not follow the ribbon.
    EXPECT_EQ(level->hintHand->position(), (engine::Vec2{385, 284.7f}));
    touch(TouchPhase::Ended, {700, 500});
    // The hand leaves at the release itself, before the ribbon is home and its step armed again.
    EXPECT_EQ(level->hintHand->position(), kHintAway);
    EXPECT_FALSE(level->ribbonEnabled);
    advance(1.1);
    EXPECT_TRUE(level->ribbonEnabled);
    EXPECT_FALSE(level->ribbon->isVisible());
    // The ribbon's item shows again once the dragged ribbon is hidden.
    EXPECT_TRUE(level->decorationItems[1]->isVisible());

    drag(level->decorationButtons[1], level->flowerTarget);
    // A good drop sends the hand away just as a miss does.
    EXPECT_EQ(level->hintHand->position(), kHintAway);
    advance(1.1);
    EXPECT_TRUE(level->wornRibbon->isVisible());
    // The tag is armed only after the ribbon is worn, which fixes the order of the two.
    EXPECT_TRUE(level->tagEnabled);
}

TEST_F(Level9, TheEndScalesTheButtonsAwayAndPlaysOneOfThreeSuccessSounds) {
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        level = restartWithSeed(seed);
        ASSERT_NE(level, nullptr);
        // The tag's button and the flower answer by their own boxes wherever the close-up is.
        level->tagEnabled = true;
        // Cleared for each seed, since the cues are counted below.
        forgetEffects();
        drag(level->decorationButtons[2], level->flowerTarget);
        advance(3.5);
        LevelUp* popup = findPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->levelNumber, 9);
        // The plant under treatment is swapped for the finished one before the popup is checked.
        EXPECT_FALSE(level->flowerTreatment->isVisible());
        EXPECT_TRUE(level->finalPlant->isVisible());
        EXPECT_EQ(level->homeButton->scaleX(), 0);
        EXPECT_EQ(level->nextButton->scaleX(), 0);
        int cues = 0;
        // Counts every cue and not just the first, so a finish that ran twice would fail the check
        // for exactly one.
        for (const std::string& effect : effects())
            if (effect.rfind("sounds/success_", 0) == 0) {
                ++cues;
                EXPECT_TRUE(effect == "sounds/success_0.mp3" || effect == "sounds/success_1.mp3" ||
                            effect == "sounds/success_2.mp3")
                    << effect;
            }
        EXPECT_EQ(cues, 1);
    }
}

TEST_F(Level9, TheWholeGardenPlaysThroughToThePopupWithoutAContentError) {
    // Allows 300 s of play, 9000 frames, instead of the usual 200, because the level is played
    // from its start to the popup.
    playUntil([this] { return findPopup() != nullptr; }, 300);
    // By the end the two girls have changed places again: the one hidden during the waterings is
    // back.
    EXPECT_TRUE(level->girl->isVisible());
    EXPECT_FALSE(level->girl2->isVisible());
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}
