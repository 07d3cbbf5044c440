// The title screen: entering, the pupils that follow the finger, more-fun and play.
#include "engine/audio/RecordingBackend.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "frontend/GamePlaySceneSelection.h"
#include "frontend/MainMenu.h"
#include "game/FrontendTestSupport.h"

class MainMenuScreen : public FrontendWorld {
protected:
    void SetUp() override {
        FrontendWorld::SetUp();
        // The launch values go in before the menu is made, so that it enters as it would after a
        // start of the program.
        writeLaunchStartValues();
        runFirstScene(MainMenu::createScene());
        menu = runningScreen<MainMenu>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use the menu
        // and both lenses without checking them for null.
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->girlLens, nullptr);
        ASSERT_NE(menu->boyLens, nullptr);
    }
    bool played(const std::string& path) const { return timesPlayed(path) > 0; }

    MainMenu* menu = nullptr;
};

TEST_F(MainMenuScreen, EnteringHidesTheBannerAndTheWelcomeFollowsTheTitle) {
    EXPECT_TRUE(wasSent("hideAd"));
    EXPECT_FALSE(wasSent("showAd"));
    EXPECT_TRUE(store().boolForKey("isOnMain", false));
    EXPECT_FALSE(store().boolForKey("isAdShowing", true));
    EXPECT_TRUE(store().boolForKey("bannerAllowed", false));
    EXPECT_TRUE(audio().music().ends_with("sounds/bg.mp3"));
    ASSERT_NE(menu->soundItem, nullptr);
    EXPECT_EQ(menu->soundItem->position(), engine::Vec2(900, 60));
    EXPECT_FLOAT_EQ(menu->scaleY(), 1.0f);

    advance(0.6);
    EXPECT_TRUE(menu->titleTimeline->isPlaying());
    EXPECT_FALSE(menu->titleTimeline->isLooping());
    // The times add up from entering: 0.6 + 1.8 = 2.4 seconds without the welcome, then 2.6
    // seconds with it, so it starts between the two. The title's timeline, which ran without
    // looping at 0.6 seconds, loops by then like the other five.
    advance(1.8);
    EXPECT_FALSE(played("main-page/welcome.mp3"));
    advance(0.2);
    EXPECT_TRUE(played("main-page/welcome.mp3"));
    for (engine::Timeline* looped : {menu->titleTimeline, menu->moreFunTimeline, menu->playTimeline,
                                     menu->treeTimeline, menu->girlTimeline, menu->boyTimeline}) {
        EXPECT_TRUE(looped->isPlaying() && looped->isLooping()) << looped->fileName();
    }
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(MainMenuScreen, PupilsFollowADragAndReturnAtOnceOnRelease) {
    const engine::Vec2 girlRest = menu->girlLensRest, boyRest = menu->boyLensRest;
    // Between the two characters, high up: up and right of the bride's eyes, up and left of
    // the groom's.
    touch(engine::TouchPhase::Began, {480, 620});
    EXPECT_GT(menu->girlLens->position().x, girlRest.x);
    EXPECT_GT(menu->girlLens->position().y, girlRest.y);
    EXPECT_LT(menu->boyLens->position().x, boyRest.x);
    EXPECT_GT(menu->boyLens->position().y, boyRest.y);
    EXPECT_TRUE(menu->touchSparkle->isActive());

    // The finger keeps x at 480 and drops from 620 to 40, so both pupils must cross from above
    // their rest position to below it.
    touch(engine::TouchPhase::Moved, {480, 40});
    EXPECT_LT(menu->girlLens->position().y, girlRest.y);
    EXPECT_LT(menu->boyLens->position().y, boyRest.y);
    EXPECT_EQ(menu->touchSparkle->position(), engine::Vec2(480, 40));

    touch(engine::TouchPhase::Ended, {480, 40});
    // No frame runs between the release and these checks, so pupils that eased back to rest would
    // fail them.
    EXPECT_EQ(menu->girlLens->position(), girlRest);
    EXPECT_EQ(menu->boyLens->position(), boyRest);
    EXPECT_FALSE(menu->touchSparkle->isActive());
}

TEST_F(MainMenuScreen, MoreFunOpensTheMakersGamesAndTheMenuStays) {
    const engine::Vec2 girlRest = menu->girlLensRest;
    engine::Vec2 moreFun = centreOf(menu->moreFunButton);
    touch(engine::TouchPhase::Began, moreFun);
    // The press moves the pupils even though it lands on a button, so the button does not keep the
    // touch from the menu.
    EXPECT_NE(menu->girlLens->position(), girlRest);
    touch(engine::TouchPhase::Ended, moreFun);

    EXPECT_EQ(opened_, std::vector<std::string>{"market://search?q=pub:Pellacorn"});
    EXPECT_TRUE(played("sounds/selection.mp3"));
    advance(1);
    EXPECT_TRUE(scenes_.size() == 1 && runningScreen<MainMenu>() == menu);
    EXPECT_TRUE(menu->isSceneTouchEnable());
}

TEST_F(MainMenuScreen, PlayAsksForTheBannerAndFadesToTheMap) {
    store().setBool("scaleY", false);
    tap(centreOf(menu->playButton));
    EXPECT_TRUE(played("sounds/selection.mp3"));
    // Touch goes off with the tap itself while the scene change waits a frame, so a second tap in
    // between cannot start play again.
    EXPECT_FALSE(menu->isSceneTouchEnable());
    EXPECT_EQ(scenes_.size(), 1u);  // the play action waits for the next frame
    sent_.clear();

    frames(1);
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(screenClass(scenes_.back()), "GamePlaySceneSelection");
    EXPECT_FALSE(store().boolForKey("isOnMain", true));
    // The banner is asked for before the map (whose exit dialog asks again) is made.
    std::vector<std::string> sent = sentNames();
    // The count is a lower bound because the map may send more after these two. It is fatal, since
    // the next lines index the list.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "loadAdMobBanner");
    EXPECT_EQ(sent[1], "showAd");
    // The map, once made, takes touches again.
    EXPECT_TRUE(store().boolForKey("touchState", false));
}

TEST_F(MainMenuScreen, PlayIsDeadWhileAnOverlayHasSceneTouch) {
    menu->disableSceneTouch();
    tap(centreOf(menu->playButton));
    // Play needs one frame to change the scene, so two are enough to show that no change is on its
    // way.
    frames(2);
    EXPECT_EQ(scenes_.size(), 1u);
    EXPECT_FALSE(played("sounds/selection.mp3"));
    EXPECT_EQ(menu->girlLens->position(), menu->girlLensRest);
}
