// The level-complete popup: not touchable before its entrance, the rating, and its buttons.
#include <cstdlib>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "frontend/LevelUp.h"
#include "game/FrontendTestSupport.h"

namespace {

// Stands in for the finished level the popup shows over; counts the touches that reach it.
class FinishedLevel : public loadAd {
public:
    static FinishedLevel* create() { return createScreen<FinishedLevel>(); }
    static engine::Scene* createScene() { return sceneWithScreen<FinishedLevel>(); }
    bool init() override {
        if (!loadAd::init())
            return false;
        auto* listener = engine::TouchListener::create();
        // Counts the touch and returns false, so it is never claimed and other listeners can still
        // have it.
        listener->onTouchBegan = [this](engine::Touch*) {
            ++touchesSeen;
            return false;
        };
        engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, this);
        return true;
    }
    // One for each touch that begins, whether or not the popup reacts to it too.
    int touchesSeen = 0;
};

}  // namespace

class LevelUpPopup : public FrontendWorld {
protected:
    // The start values are written before the first scene runs, so the screen finds them when it
    // is built.
    void SetUp() override {
        FrontendWorld::SetUp();
        writeLaunchStartValues();
        runFirstScene(FinishedLevel::createScene());
        level = runningScreen<FinishedLevel>();
        ASSERT_NE(level, nullptr);
    }
    // The popup for `number` over the level, as the levels add it.
    LevelUp* addPopup(int number) {
        // Only adds the popup. Until showLevel is called its buttons are dead, which the first
        // test relies on.
        LevelUp* popup = LevelUp::createLevelUp(nullptr, level, number);
        level->addChild(popup, 20);
        return popup;
    }
    // The two frames matter: a tap in the same frame as showLevel still does nothing.
    LevelUp* showPopup(int number) {
        LevelUp* popup = addPopup(number);
        popup->showLevel();
        frames(2);
        return popup;
    }
    int selectionSounds() const { return timesPlayed("sounds/selection.mp3"); }

    FinishedLevel* level = nullptr;
};

TEST_F(LevelUpPopup, TapsBeforeTheEntranceDoNothing) {
    LevelUp* popup = addPopup(4);
    tap(centreOf(popup->popupHomeButton));
    tap(centreOf(popup->popupNextButton));
    EXPECT_FALSE(popup->popupReady);
    // The one scene is the finished level from SetUp; a button that worked would add a second.
    EXPECT_EQ(scenes_.size(), 1u);
    EXPECT_EQ(selectionSounds(), 0);
    EXPECT_EQ(level->touchesSeen, 2);  // the level behind still hears them

    popup->showLevel();
    tap(centreOf(popup->popupHomeButton));  // the same frame: not up yet
    EXPECT_EQ(scenes_.size(), 1u);
}

TEST_F(LevelUpPopup, RatesOneOrTwoStarsAndPlaysThatClipWithItsBursts) {
    // Reads a clip's last frame from the scene file, so the test need not repeat the number. A
    // missing clip makes at() throw.
    auto clipEnd = [](const std::string& clip) {
        return engine::SceneFile::definition("levelUpMenu.csb")->timeline.clips.at(clip).end;
    };
    // Indexed by the rating itself, so slot 0 stays unused.
    bool seen[3] = {false, false, false};
    // Twelve seeds give both ratings a chance to come up, and the check after the loop needs each
    // at least once.
    for (long seed = 0; seed < 12; ++seed) {
        srand48(seed);
        LevelUp* popup = showPopup(2);
        SCOPED_TRACE(seed);
        ASSERT_TRUE(popup->popupReady);
        const int rating = popup->starRating;
        ASSERT_TRUE(rating == 1 || rating == 2);
        seen[rating] = true;
        // The rating picks the clip by name: a rating of 2 must end where "star2" ends.
        EXPECT_EQ(popup->popupTimeline->endFrame(), clipEnd("star" + std::to_string(rating)));
        frames(3);
        EXPECT_TRUE(popup->starBurst1->isActive());
        // The second burst runs for a rating of 2 only. The first runs for both ratings and the
        // third for neither.
        EXPECT_EQ(popup->starBurst2->isActive(), rating == 2);
        EXPECT_FALSE(popup->starBurst3->isActive());
        // Taken away so that the next seed's popup is the only one over the level.
        popup->removeFromParent();
    }
    EXPECT_TRUE(seen[1] && seen[2]);
    // One for each of the twelve popups, so the sound does not repeat within a showing.
    EXPECT_EQ(timesPlayed("congratulation.mp3"), 12);
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(LevelUpPopup, ReplayAndNextStartTheRightLevels) {
    struct Case {
        int finished;
        const char* button;
        int started;
    };
    // Refresh starts the finished level again and next the one after it. The pair 9 to 10 is the
    // last step next can take.
    const Case cases[] = {{3, "refresh", 3}, {3, "next", 4}, {9, "next", 10}, {10, "refresh", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.finished) + " " + c.button);
        // Builds the world anew for each case, so the count of two scenes below means the level
        // and the one just started. The last case is left for the test's own TearDown.
        TearDown();
        SetUp();
        LevelUp* popup = showPopup(c.finished);
        tap(centreOf(engine::findChild(popup->popupBg, c.button)));
        ASSERT_EQ(scenes_.size(), 2u);
        EXPECT_EQ(levelOf(scenes_.back()), c.started);
    }
}

TEST_F(LevelUpPopup, OnTheLastLevelNextIsHiddenAndDeadWhileHomeWorks) {
    LevelUp* popup = showPopup(10);
    // Called after the entrance, when the button is already live, so hiding has to disable it as
    // well.
    popup->hideNext();
    auto* number = engine::findChildAs<engine::Sprite>(popup->popupBg, "levelNo");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->pictureName(), "levelupNumebrs/10.png");
    EXPECT_FALSE(popup->popupNextButton->isVisible());

    tap(centreOf(popup->popupNextButton));
    EXPECT_EQ(scenes_.size(), 1u);
    // The tap is still heard as a tap on the popup, hence one sound but no new scene.
    EXPECT_EQ(selectionSounds(), 1);

    tap(centreOf(popup->popupHomeButton));
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(screenClass(scenes_.back()), "GamePlaySceneSelection");
}

TEST_F(LevelUpPopup, ATapBesideTheButtonsOnlyPlaysTheSelectionSound) {
    LevelUp* popup = showPopup(5);
    // Taken after the popup is up, so only the two taps below are counted.
    const int before = level->touchesSeen;
    tap({480, 620});
    tap(centreOf(popup->popupBg));
    EXPECT_EQ(selectionSounds(), 2);
    EXPECT_EQ(scenes_.size(), 1u);
    // Both taps also reach the level, as the popup does not swallow touches that miss its buttons.
    EXPECT_EQ(level->touchesSeen, before + 2);
    EXPECT_TRUE(popup->popupReady);
}

TEST_F(LevelUpPopup, LevelNumbersOutsideTheStoryStartNothing) {
    LevelUp* popup = showPopup(1);
    // 0 and 11 are the nearest numbers on either side of levels 1 to 10, and neither may add a
    // scene.
    popup->runSceneNumber(0);
    popup->runSceneNumber(11);
    EXPECT_EQ(scenes_.size(), 1u);
}
