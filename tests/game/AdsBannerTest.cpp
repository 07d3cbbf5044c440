// Banner room: asking for a banner, and squeezing a layer once its height is known.
#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "game/ShellTestFixture.h"

namespace {

class BannerScreen : public loadAd {
public:
    static BannerScreen* create() { return createScreen<BannerScreen>(); }
};

}  // namespace

// Calls the screen's methods directly: neither node is put in a scene here and these tests run no
// frames, so each effect checked must have happened by the time the call returns.
class AdsBanner : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        screen = BannerScreen::create();
        layer = engine::Layer::create();
    }
    BannerScreen* screen = nullptr;
    engine::Layer* layer = nullptr;
};

TEST_F(AdsBanner, SetSceneScaleSqueezesForAKnownBannerOrAsksForOne) {
    struct Case {
        const char* what;
        // The first goes to the store as "scaleY", which as a bool is the flag that a banner
        // height is known, not a scale.
        bool heightKnown, allowed;
        int banner;
        float frameHeight;
        // The share of the frame height the banner leaves: 1 - 64 / 1280 = 0.95 and 1 - 100 / 640
        // = 0.84375. A height below zero, or not less than the frame's, gives no squeeze and sends
        // nothing.
        float scaleY;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"nothing before the main menu", false, false, 0, 640, 1.0f, {}},
        {"asks once banners are allowed", false, true, 0, 640, 1.0f, {"loadAdMobBanner"}},
        {"64 px of a 1280 px scene", true, false, 64, 1280, 0.95f, {"showAd"}},
        {"100 px of a 640 px scene", true, true, 100, 640, 0.84375f, {"showAd"}},
        {"a banner as high as the scene", true, true, 640, 640, 1.0f, {}},
        {"a banner higher than the scene", true, true, 900, 640, 1.0f, {}},
        {"a negative height", true, true, -50, 640, 1.0f, {}},
    };
    for (const Case& c : cases) {
        // One screen and one layer serve all the cases, so what the case before sent, registered,
        // scaled or remembered has to be undone first.
        sent_.clear();
        clearSelectors();
        engine::Director::instance().displayView()->setFrameSize({960 * 2, c.frameHeight});
        store().setBool("scaleY", c.heightKnown);
        store().setBool("bannerAllowed", c.allowed);
        store().setInt("adData", c.banner);
        layer->setScaleY(1.0f);
        screen->bannerLayer = nullptr;

        screen->setSceneScale(layer);

        EXPECT_FLOAT_EQ(layer->scaleY(), c.scaleY) << c.what;
        EXPECT_FLOAT_EQ(layer->scaleX(), 1.0f) << c.what;
        EXPECT_EQ(layer->anchorPoint(), engine::Vec2(0, 0)) << c.what;
        EXPECT_EQ(sentNames(), c.sent) << c.what;
        // Only a request remembers the layer and leaves a handler; a known height settles the
        // matter at once, even when banners are allowed.
        bool asked = !c.heightKnown && c.allowed;
        EXPECT_EQ(screen->bannerLayer, asked ? layer : nullptr) << c.what;
        EXPECT_EQ(NDKHelper::selectors().size(), asked ? 1u : 0u) << c.what;
    }
}

// Two requests send two messages but leave one handler, so repeating a request does not pile
// handlers up. The target is the layer to squeeze, not the screen.
TEST_F(AdsBanner, BannerRequestCarriesTheBundleAndReplacesTheBannerHandler) {
    screen->loadBannerAd(layer);
    screen->loadBannerAd(layer);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(
        sent_[0],
        R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
    ASSERT_EQ(NDKHelper::selectors().size(), 1u);
    const NDKCallbackNode& handler = NDKHelper::selectors().front();
    EXPECT_EQ(handler.getGroup(), "bannerSel");
    EXPECT_EQ(handler.getName(), "returnFromBanner");
    EXPECT_EQ(handler.getTarget(), layer);
}

TEST_F(AdsBanner, BannerSizeReplyThenLoadBannerAdSqueezes) {
    engine::Director::instance().displayView()->setFrameSize({1920, 1280});
    screen->loadBannerAd(layer);
    reply(
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"64"}})");
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"loadAdMobBanner", "hideAd"}));

    // The reply stored 64 as the height, so this second call squeezes instead of asking again: 1 -
    // 64 / 1280 = 0.95.
    screen->loadBannerAd(layer);
    EXPECT_FLOAT_EQ(layer->scaleY(), 0.95f);
    EXPECT_EQ(sentNames().back(), "showAd");
    EXPECT_TRUE(wasLogged("scale of scene 0.950000"));
    EXPECT_TRUE(wasLogged("device scene height 1280"));
}
