// The interstitial loading screen: what it builds, its timers by use case, and the ad-closed reply.
#include <algorithm>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/ShellTestFixture.h"

namespace {

// A level-like screen: a button menu, and the loading screen asked for when it is built.
class AdScreen : public loadAd {
public:
    static AdScreen* create() { return createScreen<AdScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<AdScreen>(); }
    bool init() override {
        if (!loadAd::init())
            return false;
        menu = engine::Menu::create();
        addChild(menu, 5);
        // Called while the screen is still being built, before its scene runs, so the loading
        // screen and its flag are there from the first frame. The menu is handed over to be
        // disabled until the loading screen goes.
        loadInterAd(this, menu);
        return true;
    }
    engine::Menu* menu = nullptr;
};

}  // namespace

class AdsLoadingScreen : public GameWorld {
protected:
    AdScreen* runScreen() {
        runFirstScene(AdScreen::createScene());
        // The cast holds because the screen is the scene's first child; a node put in front of it
        // would break this.
        return static_cast<AdScreen*>(
            engine::Director::instance().runningScene()->children().front());
    }
    bool onScreen(AdScreen* screen) const {
        return screen->loadingBg && screen->loadingBg->parent() == screen;
    }
    int count(const std::string& name) const {
        auto names = sentNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(AdsLoadingScreen, BuildsTheLoadingScreenAndAsksForAnInterstitial) {
    AdScreen* screen = runScreen();

    ASSERT_TRUE(onScreen(screen));
    EXPECT_EQ(screen->loadingBg->localZOrder(), 29);
    EXPECT_EQ(screen->loadingBg->anchorPoint(), engine::Vec2(0, 0));
    EXPECT_FALSE(screen->menu->isEnabled());
    EXPECT_TRUE(store().boolForKey("isOnLoading"));
    EXPECT_FLOAT_EQ(screen->scaleY(), 1.0f);
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"hideAd", "requestAdMobInterstitial"}));
    EXPECT_EQ(
        sent_.back(),
        R"({"calling_method_name":"requestAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})");

    // Places from the 960 x 640 area and the 620 x 280 text panel.
    EXPECT_NEAR(screen->stripPos.x, 480, 1e-3);
    // Offsets are taken from the centre (480, 320) of the area: 320 - 217.6 = 102.4 here, and 320
    // + 83.2 = 403.2 for the text panel.
    EXPECT_NEAR(screen->stripPos.y, 320 - 640 * 0.34, 1e-3);
    EXPECT_NEAR(screen->textBgPos.y, 320 + 640 * 0.13, 1e-3);
    // These places are in the panel's own space, as both nodes are its children: half of 620 x 280
    // is (310, 140), so the heights are 140 + 71.96 = 211.96 and 140 - 10.36 = 129.64.
    EXPECT_NEAR(screen->pubPos.x, 310, 1e-3);
    EXPECT_NEAR(screen->pubPos.y, 140 + 280 * 0.257, 1e-3);
    EXPECT_NEAR(screen->titlePos.y, 140 - 280 * 0.037, 1e-3);
    EXPECT_EQ(screen->loadingPub->parent(), screen->loadingTextBg);
    EXPECT_EQ(screen->loadingTitle->parent(), screen->loadingTextBg);
    EXPECT_EQ(screen->loadingStrip->localZOrder(), 3);
    EXPECT_EQ(screen->loadingBar->position(), screen->stripPos);
    EXPECT_FLOAT_EQ(screen->loadingBar->percentage(), 0);
    EXPECT_EQ(screen->loadingBar->midpoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(screen->loadingBar->barChangeRate(), engine::Vec2(1, 0));
    EXPECT_TRUE(screen->titleSparkle->isActive());
    EXPECT_EQ(screen->titleSparkle->position(), screen->textBgPos);
    EXPECT_EQ(screen->loadingTitle->numberOfRunningActions(), 2u);

    ASSERT_EQ(NDKHelper::selectors().size(), 1u);
    EXPECT_EQ(NDKHelper::selectors().front().getName(), "returnFromAD");
    EXPECT_EQ(NDKHelper::selectors().front().getGroup(), "AdSelectors");
    // This reply leaves the loading screen up and shows only in the log. It needs a frame because
    // a handler runs at its target's next action step.
    reply(R"({"calling_method_name":"returnFromAD"})");
    frames(1);
    EXPECT_TRUE(wasLogged("i am called returnFromAD"));
    EXPECT_TRUE(onScreen(screen));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(AdsLoadingScreen, DefaultsShowTheAdAtTwoSecondsAndRemoveTheScreenAtSixPointTwo) {
    AdScreen* screen = runScreen();  // an empty store: u = 2, L = 5, S = 1

    // The checks stop one frame of 1/30 s short of a moment and then take that frame, which pins
    // each timer to its frame. The ad is due at S + 1 = 2 s, and the bar is full at 1 + L = 6 s.
    advance(2.0 - 1.0 / 30);
    EXPECT_EQ(count("loadAdMobInterstitial"), 0);
    frames(1);
    EXPECT_EQ(count("loadAdMobInterstitial"), 1);
    // Asking for the ad changes the handler that comes first: from here the reply waited for is
    // the one that says the ad was closed.
    EXPECT_EQ(NDKHelper::selectors().front().getName(), "onCloseReturn");

    advance(4.0 - 1.0 / 30);
    EXPECT_LT(screen->loadingBar->percentage(), 100);
    EXPECT_FALSE(wasLogged("i am back form hell"));
    frames(1);  // 6.0 s: full, loading over
    EXPECT_TRUE(wasLogged("i am back form hell"));
    // The default of true makes a key that was never written fail the check, so false must have
    // been stored.
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));
    EXPECT_EQ(sentNames().back(), "showAd");
    EXPECT_TRUE(onScreen(screen));
    EXPECT_FALSE(screen->menu->isEnabled());

    advance(0.2 - 1.0 / 30);
    EXPECT_TRUE(onScreen(screen));
    frames(1);  // 6.2 s
    EXPECT_EQ(screen->loadingBg, nullptr);
    EXPECT_EQ(screen->loadingBar, nullptr);
    EXPECT_EQ(screen->childCount(), 1u);  // the menu alone
    EXPECT_TRUE(screen->menu->isEnabled());
}

TEST_F(AdsLoadingScreen, ShortUseCaseShowsTheAdAfterAFifthAndGoesAfterTwoFifths) {
    store().setInt("useCase", 3);
    AdScreen* screen = runScreen();
    // Use case 3 runs on fifths of a second: the ad at 0.2 s and the end at 0.4 s, with a log line
    // of its own.
    advance(0.2);
    EXPECT_EQ(count("loadAdMobInterstitial"), 1);
    advance(0.2 - 1.0 / 30);
    EXPECT_TRUE(onScreen(screen));
    frames(1);
    EXPECT_EQ(screen->loadingBg, nullptr);
    EXPECT_TRUE(wasLogged("i am back form another hell"));
    EXPECT_TRUE(screen->menu->isEnabled());
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));
}

TEST_F(AdsLoadingScreen, RulesFromTheStoreSetTheTimes) {
    store().setInt("useCase", 1);
    store().setInt("load", 2);
    store().setInt("show", 3);
    AdScreen* screen = runScreen();
    advance(3.0);  // the bar: 1 s wait and 2 s fill
    EXPECT_TRUE(wasLogged("i am back form hell"));
    EXPECT_EQ(count("loadAdMobInterstitial"), 0);
    advance(0.2);
    EXPECT_EQ(screen->loadingBg, nullptr);
    // The ad is due only now, after the loading screen went at 3.2 s, so that removal must leave
    // the ad's timer running.
    advance(0.8);  // S + 1 = 4 s
    EXPECT_EQ(count("loadAdMobInterstitial"), 1);
}

// Whatever the store holds, and with a Java part that never answers, the loading screen is
// gone, the buttons are back and the flag is clear within 15 s, after an ad was asked for.
TEST_F(AdsLoadingScreen, NoStoredValuesKeepTheScreenUpForLong) {
    struct Case {
        const char* name;
        int useCase, load, show;
    };
    // Taken as they are, 1 + 60 s would pass the 15 s limit and 2147483647 + 1 would overflow an
    // int. The last case uses the lowest int, spelt as a difference because 2147483648 does not
    // fit one.
    const Case cases[] = {
        {"no timed sequence", 0, 5, 1},
        {"another use case", 7, 5, 1},
        {"the longest fill", 2, 60, 5},
        {"overflowing seconds", 1, 2147483647, 2147483647},
        {"negative numbers", -2147483647 - 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setInt("useCase", c.useCase);
        store().setInt("load", c.load);
        store().setInt("show", c.show);
        sent_.clear();
        AdScreen* screen = runScreen();
        advance(15);
        EXPECT_EQ(screen->loadingBg, nullptr);
        EXPECT_EQ(screen->childCount(), 1u);
        EXPECT_TRUE(screen->menu->isEnabled());
        EXPECT_FALSE(store().boolForKey("isOnLoading", true));
        EXPECT_GE(count("loadAdMobInterstitial"), 1);
    }
}

// Asks for no loading screen itself, so it sets no flag that could hide whether the screen being
// left cleared its own.
class OtherScreen : public loadAd {
public:
    static OtherScreen* create() { return createScreen<OtherScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<OtherScreen>(); }
};

TEST_F(AdsLoadingScreen, LeavingDuringTheLoadingScreenClearsTheFlag) {
    runScreen();
    advance(1);
    ASSERT_TRUE(store().boolForKey("isOnLoading"));
    // Leaving starts at 1 s, before the ad is due at 2 s; the second that follows outlasts the 0.5
    // s transition.
    engine::Director::instance().replaceScene(OtherScreen::createScene(), 0.5f);
    advance(1);
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));

    // Its timers are gone with it: nothing more is sent for it.
    sent_.clear();
    // Long enough to pass the 2 s, 6 s and 6.2 s moments of the screen that left.
    advance(8);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(AdsLoadingScreen, TheNextScreensLoadingScreenKeepsItsFlag) {
    runScreen();
    advance(1);
    // Building the new screen sets the flag while the old one is still up for the 0.5 s
    // transition. The old screen leaves last, so its clean-up must not clear a flag that now
    // belongs to the new one.
    engine::Director::instance().replaceScene(AdScreen::createScene(), 0.5f);
    advance(1);  // the old screen left after the new one had built its loading screen
    EXPECT_TRUE(store().boolForKey("isOnLoading"));
    advance(6);
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));
}

TEST_F(AdsLoadingScreen, AdClosedEarlyRemovesTheScreenAndCancelsTheBarTimer) {
    engine::Director::instance().displayView()->setFrameSize({1920, 1280});
    store().setBool("scaleY", true);
    store().setInt("adData", 64);
    AdScreen* screen = runScreen();
    // The ad was asked for at 2 s, so the onCloseReturn handler is registered by now, while the
    // bar would be full only at 6 s.
    advance(3);
    reply(R"({"calling_method_name":"onCloseReturn"})");
    frames(1);
    EXPECT_TRUE(wasLogged("i am called onCloseReturn"));
    EXPECT_EQ(screen->loadingBg, nullptr);
    EXPECT_EQ(screen->childCount(), 1u);
    EXPECT_TRUE(screen->menu->isEnabled());
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));
    EXPECT_FLOAT_EQ(screen->scaleY(), 0.95f);

    sent_.clear();
    advance(5);
    EXPECT_FALSE(wasLogged("i am back form hell"));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(AdsLoadingScreen, AdClosedAfterTheTimerChangesOnlyScaleFlagAndMenu) {
    engine::Director::instance().displayView()->setFrameSize({1920, 1280});
    store().setInt("useCase", 3);
    AdScreen* screen = runScreen();
    // Use case 3 removes its loading screen at 0.4 s, so the reply finds nothing left to remove,
    // yet it must still squeeze by 64 / 1280 and enable the menu.
    advance(0.5);
    ASSERT_EQ(screen->loadingBg, nullptr);

    // Meanwhile the banner height arrived, an overlay took the menu and set the flag again.
    store().setBool("scaleY", true);
    store().setInt("adData", 64);
    store().setBool("isOnLoading", true);
    screen->menu->setEnabled(false);
    std::size_t children = screen->childCount();

    reply(R"({"calling_method_name":"onCloseReturn"})");
    frames(1);
    EXPECT_FLOAT_EQ(screen->scaleY(), 0.95f);
    EXPECT_FALSE(store().boolForKey("isOnLoading", true));
    EXPECT_TRUE(screen->menu->isEnabled());
    EXPECT_EQ(screen->childCount(), children);
}

TEST_F(AdsLoadingScreen, APortraitScreenTurnsTheBackground) {
    engine::Director::instance().displayView()->setDesignResolution(
        {640, 960}, engine::ResolutionPolicy::ExactFit);
    AdScreen* screen = runScreen();
    ASSERT_TRUE(onScreen(screen));
    engine::Node* background = nullptr;
    // The background is picked out by its z-order of 1; if several children had it, the last would
    // win.
    for (engine::Node* child : screen->loadingBg->children())
        if (child->localZOrder() == 1)
            background = child;
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->rotation(), 90);
    EXPECT_EQ(background->position(), engine::Vec2(320, 480));
}
