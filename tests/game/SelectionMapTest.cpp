// The level map: level buttons, the guard that makes the first press final, home, entrance.
#include "engine/event/EventListener.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Button.h"
#include "engine/studio/NodeSearch.h"
#include "frontend/GamePlaySceneSelection.h"
#include "frontend/MainMenu.h"
#include "game/FrontendTestSupport.h"

// Checks the level map by tapping its buttons and reading the scenes, stored fields and sounds
// that result. SetUp writes the launch values into the store before it creates the map, then keeps
// a pointer to the running screen for the tests to inspect. The first scene counts in scenes_, so
// a size of 1 means nothing was started and 2 means one press took effect.
class SelectionMap : public FrontendWorld {
protected:
    void SetUp() override {
        FrontendWorld::SetUp();
        writeLaunchStartValues();
        runFirstScene(GamePlaySceneSelection::createScene());
        map = runningScreen<GamePlaySceneSelection>();
        ASSERT_NE(map, nullptr);
    }
    engine::Node* levelButton(int k) {
        // Node names count from 1, while the handler's index and chosenLevel count from 0:
        // "Button_5" goes with index 4.
        return engine::findChild(map->mapRoot, "Button_" + std::to_string(k));
    }
    int selectionSounds() const { return timesPlayed("sounds/selection.mp3"); }

    GamePlaySceneSelection* map = nullptr;
};

class SelectionLevelButton : public SelectionMap, public testing::WithParamInterface<int> {};

TEST_P(SelectionLevelButton, StartsItsLevelWithTheSparkleOnIt) {
    const int k = GetParam();
    engine::Node* button = levelButton(k);
    ASSERT_NE(button, nullptr);
    tap(centreOf(button));
    // No frame runs between the tap and this check, so the new scene must be requested while the
    // touch itself is handled.
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(levelOf(scenes_.back()), k);
    EXPECT_EQ(map->chosenLevel, k - 1);
    EXPECT_TRUE(map->levelStarting);
    EXPECT_FALSE(map->mapMenu->isEnabled());
    EXPECT_FALSE(map->mapHand->isVisible());
    EXPECT_TRUE(map->selectSparkle->isActive());
    EXPECT_EQ(map->selectSparkle->position(), centreOf(button));
    EXPECT_EQ(selectionSounds(), 1);
}

// Covers both ends of the ten levels and one in between, where an off-by-one in the index would
// show.
INSTANTIATE_TEST_SUITE_P(Selection, SelectionLevelButton, testing::Values(1, 5, 10));

TEST_F(SelectionMap, OnlyTheFirstOfTwoQuickPressesStartsALevel) {
    tap(centreOf(levelButton(2)));
    tap(centreOf(levelButton(3)));  // no listener is left to hear it
    // Even a press that still reached a handler changes only the remembered index.
    map->levelButtonTouched(levelButton(4), engine::TouchEventType::Began, 3);
    // Gives a wrongly queued second start a frame to appear before the scenes are counted.
    frames(1);
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(levelOf(scenes_.back()), 2);
    // Index 3 comes from the direct call, while the started scene stays level 2, so chosenLevel
    // may differ from the running level after a late press.
    EXPECT_EQ(map->chosenLevel, 3);
    EXPECT_EQ(selectionSounds(), 1);
}

TEST_F(SelectionMap, LevelButtonsAndHomeAreDeadWhileTheExitDialogIsOpen) {
    auto back = [] {
        engine::Director::instance().eventDispatcher().dispatchKey(engine::kKeyBack, true);
        engine::Director::instance().eventDispatcher().dispatchKey(engine::kKeyBack, false);
    };
    // The first back press opens the dialog; the second one further down closes it.
    back();
    ASSERT_FALSE(map->isSceneTouchEnable());
    tap(centreOf(levelButton(1)));
    tap(centreOf(map->homeItem));
    EXPECT_EQ(scenes_.size(), 1u);
    EXPECT_FALSE(map->levelStarting);
    EXPECT_EQ(selectionSounds(), 0);
    // The menu and home stay enabled, so it is the scene's touch flag that stops the taps, not
    // disabled buttons.
    EXPECT_TRUE(map->mapMenu->isEnabled());
    EXPECT_TRUE(map->homeItem->isEnabled());

    back();
    // Waits 18 frames after the closing press before home is expected to respond again.
    advance(0.6);
    tap(centreOf(map->homeItem));
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(screenClass(scenes_.back()), "MainMenu");
}

TEST_F(SelectionMap, AnEleventhButtonStartsNothingAndLeavesTheMapUsable) {
    // Index 10 is one past the last level's 9. It is remembered, but the guard must stay unset.
    map->levelButtonTouched(nullptr, engine::TouchEventType::Began, 10);
    EXPECT_EQ(map->chosenLevel, 10);
    EXPECT_FALSE(map->levelStarting);
    EXPECT_EQ(scenes_.size(), 1u);
    EXPECT_EQ(selectionSounds(), 0);

    // A real press still works, which shows that the refused one left the listeners in place.
    tap(centreOf(levelButton(7)));
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(levelOf(scenes_.back()), 7);
}

TEST_F(SelectionMap, HomeGoesBackToTheTitleScreen) {
    tap(centreOf(map->homeItem));
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(screenClass(scenes_.back()), "MainMenu");
    EXPECT_FALSE(map->homeItem->isEnabled());
    EXPECT_EQ(selectionSounds(), 1);
}

TEST_F(SelectionMap, TheMapComesAliveAfterItsEntrance) {
    EXPECT_EQ(map->mapHand->position(), engine::Vec2(167, 490));
    advance(1.1);
    EXPECT_TRUE(map->mapTimeline->isPlaying());
    EXPECT_FALSE(map->mapTimeline->isLooping());
    // The hand is still hidden at 2.1 s and shown at 2.2 s, so these two steps pin its appearance
    // to within three frames.
    advance(1.0);
    EXPECT_FALSE(map->mapHand->isVisible());
    advance(0.1);
    EXPECT_TRUE(map->mapHand->isVisible());
    for (engine::Timeline* looped :
         {map->treeTimelines[0], map->treeTimelines[1], map->treeTimelines[2], map->waveTimeline,
          map->smallButterflyTimeline, map->bigButterflyTimeline})
        EXPECT_TRUE(looped->isPlaying() && looped->isLooping()) << looped->fileName();
    // By about 4.4 s the map's own clip, which played once at first, must have changed over to
    // looping.
    advance(2.2);
    EXPECT_TRUE(map->mapTimeline->isLooping());
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}
