// Level 7, dress-up: switching between the groom and the bride, the paged column, the flight
// that swaps bone displays, what busy blocks, the photo that never arms, and the two switch
// faults the level mends (re-arming over an open column, a stale panel step).
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneDressUp.h"
#include "levels/GamePlaySceneDressUpItems.h"

namespace {

using Level = GamePlaySceneDressUp;

// Plays the dress-up scene under a fixed random seed. The helpers follow the order the level
// requires: the intro, then a character, then one of that character's categories, each usable only
// once the step before has armed it.
class DressUpLevel : public LevelFixture<Level> {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        srand48(7);
        startLevel();
    }

    // Past the intro: the switches have come in and are armed again.
    void afterIntro() { advance(6.6); }
    // Chooses a character and waits until its panel is armed and the switches are back.
    void choose(int character) {
        tapNode(level->switchButtons[character]);
        // The two waits have different causes. The switches are back by 1.05 s for either
        // character. The boy's panel is armed later, at about 1.5 s, so he needs 1.6 s; the girl's
        // is armed within 0.55 s, so for her the switches decide and 1.1 s is enough.
        advance(character == Level::Boy ? 1.6 : 1.1);
    }
    // Here j is the button's place within one character's panel. It is not the item row of the
    // shared grid, which dressItemRow works out from the character and j together.
    void openCategory(int character, int j) { tapNode(level->categoryButtons[character][j]); }
    const std::string& pictureOf(Level::Display display) {
        return level->displays[display]->pictureName();
    }
};

}  // namespace

TEST_F(DressUpLevel, FindsEveryNodeOfItsContentWithoutAContentError) {
    for (engine::Sprite* display : level->displays)
        EXPECT_NE(display, nullptr);
    for (engine::Sprite* flyer : level->flyers)
        EXPECT_NE(flyer, nullptr);
    for (const auto& panel : level->categoryButtons)
        for (engine::Node* button : panel)
            EXPECT_NE(button, nullptr);
    ASSERT_NE(level->eyeLens, nullptr);
    EXPECT_EQ(engine::contentErrorCount(), 0u);
    EXPECT_FALSE(level->itemsGrid->isVisible());
    EXPECT_FALSE(level->captureButton->isVisible());
}

TEST_F(DressUpLevel, ASwitchBringsItsCharacterInAndArmsOnlyItsPanelLater) {
    afterIntro();
    tapNode(level->switchButtons[Level::Boy]);
    // Both switches are disarmed by the tap, the chosen one included, and the one not chosen drops
    // to half size without any time passing.
    EXPECT_EQ(level->switchEnabled, (std::array<bool, 2>{false, false}));
    EXPECT_FLOAT_EQ(level->switchButtons[Level::Girl]->scale(), 0.5f);
    // A moment picked between two steps: the walk is over and the switches are armed again, but
    // the boy's panel is not. Another 0.5 s gives 1.55 s, just past the panel's own step.
    advance(1.05);
    EXPECT_EQ(level->boy->position(), (engine::Vec2{489, 431}));
    // A character off stage waits at the same x with the sign of y turned round, so 332 becomes
    // -332, below the bottom edge.
    EXPECT_EQ(level->girl->position(), (engine::Vec2{459, -332}));
    EXPECT_EQ(level->switchEnabled, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(level->categoryEnabled[Level::Boy], (std::array<bool, 3>{false, false, false}));
    advance(0.5);
    EXPECT_EQ(level->categoryEnabled[Level::Boy], (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(level->categoryEnabled[Level::Girl], (std::array<bool, 3>{false, false, false}));

    choose(Level::Girl);
    EXPECT_EQ(level->girl->position(), (engine::Vec2{459, 332}));
    EXPECT_EQ(level->boy->position(), (engine::Vec2{489, -431}));
    EXPECT_EQ(level->categoryEnabled[Level::Girl], (std::array<bool, 3>{true, true, true}));
    // The boy's panel is parked off stage; its flags stay set but nothing can reach it.
    EXPECT_EQ(level->panelTimelines[Level::Boy]->currentFrame(), 0);
    EXPECT_LT(boxCentre(level->categoryButtons[Level::Boy][0]).x, 0);
}

TEST_F(DressUpLevel, AnItemFliesAndSwapsItsDisplays) {
    // The pictures are a list because one item may dress several sprites at once: a coat changes
    // five, a pair of shoes two, a crown one.
    struct Case {
        int character, panelButton, number;
        std::vector<std::pair<Level::Display, std::string>> pictures;
        const char* voice;
    };
    // The voice numbers do not follow the panel order throughout: the crown on the girl's button 1
    // has voice 6 and the ear rings on button 2 have voice 5. Rows of one character stand
    // together, so the character has to be changed only once along the way.
    const Case cases[] = {
        {Level::Boy,
         0,
         4,
         {{Level::Coat, "dressUp/boy/dresses/coat/4.png"},
          {Level::RightShoulderSleeve, "dressUp/boy/dresses/RightSleve/4.png"},
          {Level::RightArmSleeve, "dressUp/boy/dresses/RightSleve1/4.png"},
          {Level::LeftShoulderSleeve, "dressUp/boy/dresses/LeftSleve/4.png"},
          {Level::LeftArmSleeve, "dressUp/boy/dresses/LeftSleve1/4.png"}},
         "expressions/1.mp3"},
        {Level::Boy, 1, 2, {{Level::Rose, "dressUp/boy/rose/2.png"}}, "expressions/2.mp3"},
        {Level::Boy,
         2,
         6,
         {{Level::LeftShoe, "dressUp/boy/shoes/6.png"},
          {Level::RightShoe, "dressUp/boy/shoes1/6.png"}},
         "expressions/3.mp3"},
        {Level::Girl,
         0,
         5,
         {{Level::UpperDress, "dressUp/girl/upperDress/5.png"},
          {Level::LowerDress, "dressUp/girl/lowerDress/5.png"}},
         "expressions/4.mp3"},
        {Level::Girl, 1, 1, {{Level::Crown, "dressUp/girl/crown/1.png"}}, "expressions/6.mp3"},
        {Level::Girl, 2, 3, {{Level::EarRings, "dressUp/girl/earings/3.png"}}, "expressions/5.mp3"},
    };
    afterIntro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        // The switch is tapped only if the character is not the chosen one or the panel is not
        // armed yet; the remaining rows go on with the panel as the last landing left it.
        if (level->chosenCharacter != c.character || !level->categoryEnabled[c.character][0])
            choose(c.character);
        openCategory(c.character, c.panelButton);
        // The grid's items and the flyers are indexed by this row, while the displays have their
        // own index, given in the table.
        const int row = dressItemRow(c.character, c.panelButton);
        if ((c.number > 3) != (level->itemPicker.page() == 1))
            tapNode(level->upArrow);
        // Item n sits in slot (n - 1) mod 3 of page (n - 1) / 3.
        const engine::Vec2 slots[] = {{893, 460}, {893, 320}, {893, 180}};
        EXPECT_EQ(item(row, c.number)->position(), slots[(c.number - 1) % 3]);
        ASSERT_TRUE(item(row, c.number)->isVisible());

        forgetEffects();
        tapNode(item(row, c.number));
        EXPECT_TRUE(played("sounds/dress-up/selection.mp3"));
        EXPECT_TRUE(level->busy);
        EXPECT_FALSE(level->itemsGrid->isVisible());
        EXPECT_TRUE(shownItems(row).empty());
        engine::Sprite* flyer = level->flyers[static_cast<std::size_t>(row)];
        EXPECT_TRUE(flyer->isVisible());
        // The panel is set to this frame while the item flies, and its clip starts again on
        // landing. The categories therefore look at rest for as long as they are blocked.
        EXPECT_EQ(level->panelTimelines[c.character]->currentFrame(), 80);
        EXPECT_FALSE(played(c.voice));

        // Just past the landing. The voice, the burst, the new pictures and the end of busy must
        // all have come by now, and not at the tap, as the silent voice above shows.
        advance(0.55);
        EXPECT_FALSE(level->busy);
        EXPECT_TRUE(played(c.voice));
        EXPECT_TRUE(level->explosionParticle->isActive());
        // Every display in the row is checked, so a coat that arrived without one of its sleeves
        // would be noticed.
        for (const auto& [display, picture] : c.pictures) {
            EXPECT_EQ(pictureOf(display), picture);
            EXPECT_TRUE(level->displays[display]->isVisible());
        }
        EXPECT_FALSE(flyer->isVisible());
        // Back in the middle slot, whichever slot the item was taken from, ready for the next
        // flight of this row.
        EXPECT_EQ(flyer->position(), (engine::Vec2{893, 320}));
        EXPECT_TRUE(level->panelTimelines[c.character]->isPlaying());
        EXPECT_TRUE(level->switchEnabled[0] && level->switchEnabled[1]);
    }
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(DressUpLevel, EitherArrowTogglesThePageUnclaimedAndRefreshesTheChosenColumn) {
    afterIntro();
    choose(Level::Girl);
    openCategory(Level::Girl, 0);
    const int dress = dressItemRow(Level::Girl, 0);
    EXPECT_EQ(shownItems(dress), (std::vector<int>{1, 2, 3}));
    struct Step {
        engine::Node* arrow;
        std::vector<int> shown;
    };
    const Step steps[] = {{level->upArrow, {4, 5, 6}},
                          {level->upArrow, {1, 2, 3}},
                          {level->downArrow, {4, 5, 6}},
                          {level->downArrow, {1, 2, 3}}};
    const engine::Vec2 sparkleBefore = level->touchSparkle->position();
    for (const Step& step : steps) {
        forgetEffects();
        touch(engine::TouchPhase::Began, boxCentre(step.arrow));
        touch(engine::TouchPhase::Ended, boxCentre(step.arrow));
        EXPECT_TRUE(played("sounds/selection.mp3"));
        EXPECT_EQ(shownItems(dress), step.shown);
        // Not claimed: the sparkle stays where it was.
        EXPECT_EQ(level->touchSparkle->position(), sparkleBefore);
    }

    // A second category while the column is open keeps the page.
    tapNode(level->upArrow);
    openCategory(Level::Girl, 1);
    EXPECT_TRUE(shownItems(dress).empty());
    EXPECT_EQ(shownItems(dressItemRow(Level::Girl, 1)), (std::vector<int>{4, 5, 6}));

    // With the column closed the arrows are hidden, and a tap there falls through.
    tapNode(item(dressItemRow(Level::Girl, 1), 4));
    advance(0.6);
    // Read after the landing, so the comparison covers the tap alone and holds for either page.
    const int page = level->itemPicker.page();
    tap({893, 580});
    EXPECT_EQ(level->itemPicker.page(), page);
    // The sparkle has followed the finger, unlike in the arrow taps above, which shows that the
    // scene took this touch as its own.
    EXPECT_EQ(level->touchSparkle->position(), (engine::Vec2{893, 580}));
}

TEST_F(DressUpLevel, TheSameItemTwiceAppliesAgainWithBurstAndVoice) {
    afterIntro();
    choose(Level::Boy);
    for (int time = 1; time <= 2; ++time) {
        openCategory(Level::Boy, 1);
        tapNode(item(dressItemRow(Level::Boy, 1), 2));
        // Ends any burst still running from the first round, so the one seen after the landing
        // must be new.
        level->explosionParticle->stopSystem();
        advance(0.55);
        EXPECT_EQ(timesPlayed("expressions/2.mp3"), time);
        EXPECT_TRUE(level->explosionParticle->isActive());
        EXPECT_EQ(pictureOf(Level::Rose), "dressUp/boy/rose/2.png");
    }
}

TEST_F(DressUpLevel, SwitchesAndCategoriesDoNothingWhileAnItemFlies) {
    afterIntro();
    choose(Level::Boy);
    openCategory(Level::Boy, 2);
    tapNode(item(dressItemRow(Level::Boy, 2), 1));
    // Without a flight under way the ignored taps below would prove nothing, so the test stops
    // here if none has started.
    ASSERT_TRUE(level->busy);
    forgetEffects();
    tapNode(level->switchButtons[Level::Girl]);
    tapNode(level->categoryButtons[Level::Boy][0]);
    EXPECT_EQ(level->chosenCharacter, Level::Boy);
    EXPECT_FALSE(level->itemsGrid->isVisible());
    EXPECT_FALSE(played("sounds/selection.mp3"));
    // Long enough for a switch that had been accepted, or put off until the landing, to have moved
    // the boy from his mark.
    advance(1.0);
    EXPECT_EQ(level->boy->position(), (engine::Vec2{489, 431}));
}

TEST_F(DressUpLevel, NoSwitchReArmsWhileAColumnIsOpen) {
    // The bride is chosen the moment her switch has come in; her column opens at once, before
    // both the intro's last re-arm (6.5 s) and the end of her move.
    advance(5.9);
    tapNode(level->switchButtons[Level::Girl]);
    // The clock stands at 6.45 s: her panel is armed already, but the intro's re-arm at 6.5 s is
    // still to come. The column can be opened only in this narrow gap before it.
    advance(0.55);
    ASSERT_TRUE(level->categoryEnabled[Level::Girl][0]);
    openCategory(Level::Girl, 0);
    // Now at about 7.05 s, past both moments that would arm the switches: 6.5 s for the intro and
    // roughly 5.9 + 1.05 = 6.95 s for her move. Each must see the open column and leave the
    // switches alone.
    advance(0.6);
    EXPECT_EQ(level->switchEnabled, (std::array<bool, 2>{false, false}));
    // An armed switch has an action running to draw the eye, so none may run here; the count is
    // above 0 again once the column has closed.
    EXPECT_EQ(level->switchButtons[Level::Boy]->numberOfRunningActions(), 0u);

    tapNode(level->switchButtons[Level::Boy]);
    // More than the 1.6 s a change to the boy takes, so a tap that had been accepted would have
    // shown by now.
    advance(2.0);
    EXPECT_EQ(level->chosenCharacter, Level::Girl);
    EXPECT_EQ(shownItems(dressItemRow(Level::Girl, 0)), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(shownItems(dressItemRow(Level::Boy, 0)).empty());

    // Choosing an item closes the column, and that re-arms the switches.
    tapNode(item(dressItemRow(Level::Girl, 0), 2));
    // The flags return with the tap, while the item is still in the air. During the flight it is
    // busy that holds the switches back, not these flags.
    EXPECT_EQ(level->switchEnabled, (std::array<bool, 2>{true, true}));
    EXPECT_GT(level->switchButtons[Level::Boy]->numberOfRunningActions(), 0u);
}

TEST_F(DressUpLevel, AStalePanelStepLeavesTheUnchosenPanelParked) {
    afterIntro();
    tapNode(level->switchButtons[Level::Boy]);
    advance(1.1);  // the switches are back; the boy's panel step is still 0.4 s away
    tapNode(level->switchButtons[Level::Girl]);
    // The boy's panel step falls at about 1.5 s after his tap and the clock is now at 2.1 s, so it
    // has come and gone. It has to compare its character with the chosen one when it runs, or his
    // panel would slide in beside hers.
    advance(1.0);
    EXPECT_EQ(level->chosenCharacter, Level::Girl);
    EXPECT_EQ(level->categoryEnabled[Level::Boy], (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(level->panelTimelines[Level::Boy]->currentFrame(), 0);
    EXPECT_FALSE(level->panelTimelines[Level::Boy]->isPlaying());
    EXPECT_EQ(level->categoryEnabled[Level::Girl], (std::array<bool, 3>{true, true, true}));
}

TEST_F(DressUpLevel, TwoSwitchTapsDuringAWalkLeaveTheLaterChoiceOnStage) {
    // The first tap comes before the intro's re-arm at 6.5 s, the second just after it, while
    // the first choice is still walking.
    struct Row {
        int first, second;
    };
    // Both orders are played because the two characters have different marks and their panels are
    // armed after different delays.
    for (Row row : {Row{Level::Boy, Level::Girl}, Row{Level::Girl, Level::Boy}}) {
        SCOPED_TRACE(row.first == Level::Boy ? "groom, then bride" : "bride, then groom");
        startLevel();
        advance(6.2);
        tapNode(level->switchButtons[row.first]);
        // From 6.2 s to 6.55 s, just over the intro's re-arm at 6.5 s. That re-arm makes the
        // second switch usable although the first walk, which needs about a second, is only a
        // third done.
        advance(0.35);
        ASSERT_TRUE(level->switchEnabled[row.second]);
        tapNode(level->switchButtons[row.second]);
        // Time for both walks and the slower panel to end, so what is checked is the final state
        // and not a passing one.
        advance(2.5);
        engine::Node* chosen = row.second == Level::Boy ? level->boy : level->girl;
        engine::Node* other = row.second == Level::Boy ? level->girl : level->boy;
        EXPECT_EQ(level->chosenCharacter, row.second);
        // The parentheses round each Vec2 are needed: braces do not shield a comma from the
        // preprocessor, which would otherwise split the macro's argument.
        EXPECT_EQ(chosen->position(),
                  row.second == Level::Boy ? (engine::Vec2{489, 431}) : (engine::Vec2{459, 332}));
        // Only the sign is checked: y below 0 is enough to show that the interrupted walk did not
        // leave this character standing beside the chosen one.
        EXPECT_LT(other->position().y, 0) << "the other character has left the stage";
        EXPECT_EQ(level->categoryEnabled[row.second], (std::array<bool, 3>{true, true, true}));
        EXPECT_EQ(level->switchEnabled, (std::array<bool, 2>{true, true}));
    }
}

TEST_F(DressUpLevel, ThePhotoButtonNeverTakesAPicture) {
    afterIntro();
    choose(Level::Boy);
    openCategory(Level::Boy, 0);
    // An item is put on first because in the make-up level that is what arms the photo. Here the
    // button must stay hidden even then.
    tapNode(item(dressItemRow(Level::Boy, 0), 1));
    advance(0.6);
    forgetEffects();
    tap({250, 550});
    advance(0.5);
    EXPECT_FALSE(level->captureButton->isVisible());
    EXPECT_FALSE(played("sounds/camera.mp3"));
    EXPECT_FALSE(wasSent("savePhoto"));
}

TEST_F(DressUpLevel, HerItemsStartTheSelfieAndBackToBreathing) {
    afterIntro();
    choose(Level::Girl);
    openCategory(Level::Girl, 1);
    tapNode(item(dressItemRow(Level::Girl, 1), 3));
    advance(0.55);
    // The landing moves her timeline to a clip from frame 290 onwards. The check is a lower bound
    // because some frames may have run since the landing.
    EXPECT_GE(level->girlTimeline->currentFrame(), 290);
    EXPECT_TRUE(level->girlTimeline->isPlaying());
    // About 3.95 s after the tap that clip has ended by itself, and the timeline is back in the
    // loop that lies at or below frame 160.
    advance(3.4);
    EXPECT_LE(level->girlTimeline->currentFrame(), 160);
    EXPECT_TRUE(level->girlTimeline->isLooping());
}
