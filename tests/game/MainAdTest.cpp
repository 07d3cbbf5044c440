// The cross-promotion panel: a start without network (privacy notice, back key, exit dialog),
// the thumbnail cycle, the full-screen promotion and its close (which has no thumbnail under
// it), and the privacy notice's link and button.
#include <fstream>

#include "ads/mainAd.h"
#include "engine/scene/Sprite.h"
#include "game/ExitMenuTestSupport.h"

namespace {

// Builds a rules text in which `a` and `b` fill the first two fields, the switches the tests vary,
// while the other seven stay fixed. The four ids stand in the order of the thumbnail's tiles, and
// the promotion id is never empty, which addPanelWithRules relies on.
std::string rulesText(const char* a, const char* b) {
    return std::string("a=") + a + "|b=" + b +
           "|useCase=3|load=7|show=2|ids=com.p.zero,com.p.one,com.p.two,com.p.three|"
           "thumb=http://x/t.png|promo=com.p.promo|ad=http://x/a.png";
}

}  // namespace

class PromotionPanel : public PromotionOverlayWorld {
protected:
    // The privacy address is set on the class and not on one panel, so an address set by a test
    // would outlive that test. It is cleared before the shared world goes down, and the next test
    // starts without one.
    void TearDown() override {
        mainAd::setPrivacyPolicyUrl("");
        PromotionOverlayWorld::TearDown();
    }
    mainAd* addPanel() {
        // The panel hangs on the host from here on. Tests that make several panels in a loop take
        // each one off with removeFromParent before the next round, so back keys and taps meet a
        // single panel.
        mainAd* panel = mainAd::createmainAd(nullptr, host);
        host->addChild(panel, 30);
        return panel;
    }
    // A panel whose rules text (switches `a` and `b`) is stored and answered by the server;
    // returns once the rules reply has been handled.
    mainAd* addPanelWithRules(const char* a, const char* b) {
        if (server.port() == 0)
            startServer();
        store().setString(storedKey::rulesMetaResponce, rulesText(a, b));
        mainAd* panel = addPanel();
        // promoId stays empty until the rules reply is handled, and rulesText names com.p.promo in
        // it, so a filled id marks that moment. EXPECT is used because gtest's fatal ASSERT forms
        // need a function that returns nothing.
        EXPECT_TRUE(runUntil([&] { return !panel->promoId.empty(); }));
        return panel;
    }
};

TEST_F(PromotionPanel, WithoutNetworkBackClosesThePrivacyNoticeAndThenOpensTheExitDialog) {
    store().setBool(storedKey::downloadAdImageComplete, false);
    mainAd* panel = addPanel();
    EXPECT_FALSE(panel->privacyButton->isVisible());
    EXPECT_FALSE(panel->promoNode->isVisible());
    EXPECT_FALSE(panel->thumbNode->isVisible());
    EXPECT_FALSE(panel->dialogPending);  // the plain dialog, built at once
    EXPECT_TRUE(store().boolForKey(storedKey::isAdShowing, false));
    advance(1);
    EXPECT_TRUE(withinReach(panel->modalOk));

    // The first back key belongs to the notice: it goes out of reach, touch is on and no dialog
    // opens. With the notice gone, the next back opens the exit dialog, and a third one closes it.
    back();
    advance(0.6);
    EXPECT_FALSE(withinReach(panel->modalOk));
    EXPECT_FALSE(panel->privacyButton->isVisible());  // switch A off, B on
    EXPECT_FALSE(panel->dialogOpen);
    EXPECT_TRUE(sceneTouch());
    // The default handed to boolForKey is the opposite of the expected value, so a key that is
    // missing fails the check instead of passing by luck.
    EXPECT_FALSE(store().boolForKey(storedKey::isAdShowing, true));

    back();
    EXPECT_TRUE(panel->dialogOpen);
    EXPECT_FALSE(sceneTouch());
    advance(0.5);
    EXPECT_TRUE(withinReach(panel->yesButton));

    sent_.clear();
    back();
    EXPECT_FALSE(panel->dialogOpen);
    // On the main menu the banner stays hidden and the menu at full height.
    EXPECT_EQ(sentNames(), std::vector<std::string>{"hideAd"});
    EXPECT_FLOAT_EQ(host->scaleY(), 1.0f);
    advance(0.6);
    EXPECT_TRUE(sceneTouch());
    EXPECT_FALSE(withinReach(panel->yesButton));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(PromotionPanel, ThumbnailCyclesThroughItsFourTilesAndATapOpensTheShownApp) {
    store().setBool(storedKey::downloadAdImageComplete, false);
    store().setBool(storedKey::downloadThumbImageComplete, true);
    // A 300 by 300 picture splits into four tiles of 150 by 150, the rectangles listed below. With
    // the promotion's picture marked as not downloaded, no promotion comes in over the thumbnail.
    store().setString(storedKey::newImagePath, writePicture("newImage.png", 300, 300));
    mainAd* panel = addPanelWithRules("on", "on");
    ASSERT_TRUE(panel->thumbNode->isVisible());
    EXPECT_EQ(panel->thumbNode->opacity(), 255);
    EXPECT_TRUE(panel->thumbLabel->isVisible());
    EXPECT_EQ(store().intForKey(storedKey::useCase, 0), 3);

    const engine::Rect tiles[] = {
        {0, 0, 150, 150}, {150, 0, 150, 150}, {0, 150, 150, 150}, {150, 150, 150, 150}};
    const char* ids[] = {"com.p.zero", "com.p.one", "com.p.two", "com.p.three"};
    advance(0.35);  // halfway between two changes
    // Tiles change 0.7 seconds apart, so the samples at 0.35, 1.05, 1.75 seconds and so on stay
    // clear of the changes. Six steps run past the last tile: steps 4 and 5 expect tiles 0 and 1
    // again, which proves the wrap.
    for (int step = 0; step < 6; ++step) {
        int tile = step % 4;
        SCOPED_TRACE(step);
        EXPECT_EQ(panel->thumbIndex, tile);
        EXPECT_EQ(panel->thumbNode->textureRect(), tiles[tile]);
        opened_.clear();
        tap(centreOf(panel->thumbNode));
        EXPECT_EQ(opened_,
                  std::vector<std::string>{std::string("market://details?id=") + ids[tile]});
        advance(0.7);
    }
}

TEST_F(PromotionPanel, PromotionTakesNoCloseUntilItHasFadedIn) {
    // Each way out of the promotion: its close button, the picture itself, the back key.
    enum class Way { Close, Picture, BackKey };
    store().setString(storedKey::adImagePath, writePicture("adImage.png", 96, 64));
    for (Way way : {Way::Close, Way::Picture, Way::BackKey}) {
        SCOPED_TRACE(static_cast<int>(way));
        mainAd* panel = addPanelWithRules("on", "off");
        EXPECT_TRUE(panel->privacyButton->isVisible());
        // The close button is in reach from the start, so the early tap below does land on it, and
        // it is the unfinished fade that makes that tap do nothing.
        EXPECT_TRUE(withinReach(panel->promoClose));
        auto dismiss = [&] {
            if (way == Way::Close)
                tap(centreOf(panel->promoClose));
            else if (way == Way::Picture)
                tap({480, 320});
            else
                back();
        };

        advance(0.3);
        // The early tap means something only while the fade still runs, so the test stops if the
        // promotion is already near solid. A closing promotion takes scene touch away, as the
        // later check shows, so touch still being on after the early tap means that no close
        // began.
        ASSERT_LT(panel->promoNode->opacity(), 251);
        if (way != Way::BackKey) {  // back during the fade is the exit dialog's
            dismiss();
            EXPECT_TRUE(sceneTouch());
        }
        advance(0.5);
        ASSERT_EQ(panel->promoNode->opacity(), 255);

        opened_.clear();
        dismiss();
        EXPECT_FALSE(sceneTouch());
        advance(0.6);
        EXPECT_EQ(panel->promoNode->opacity(), 0);
        EXPECT_TRUE(sceneTouch());
        EXPECT_FALSE(store().boolForKey(storedKey::isAdShowing, true));
        // A tap on the picture closes the promotion and opens its store page as well; the close
        // button and the back key just close it.
        EXPECT_EQ(opened_, way == Way::Picture
                               ? std::vector<std::string>{"market://details?id=com.p.promo"}
                               : std::vector<std::string>{});
        panel->removeFromParent();
    }
}

TEST_F(PromotionPanel, TheCloseTappedDuringTheFadeReachesNoThumbnailBelowIt) {
    // The promotion coming in over a shown thumbnail: a close tapped too early does nothing.
    store().setBool(storedKey::downloadThumbImageComplete, true);
    store().setString(storedKey::newImagePath, writePicture("newImage.png", 300, 300));
    store().setString(storedKey::adImagePath, writePicture("adImage.png", 96, 64));
    mainAd* panel = addPanelWithRules("off", "off");
    // Without a thumbnail on show, the empty list of opened links below would prove nothing.
    ASSERT_TRUE(panel->thumbNode->isVisible());
    advance(0.3);
    ASSERT_LT(panel->promoNode->opacity(), 251);
    opened_.clear();
    tap(centreOf(panel->promoClose));
    EXPECT_EQ(opened_, std::vector<std::string>{});
    EXPECT_TRUE(sceneTouch());
}

TEST_F(PromotionPanel, PrivacyButtonBringsTheNoticeAndOkTakesItAway) {
    store().setBool(storedKey::downloadAdImageComplete, false);
    mainAd* panel = addPanelWithRules("on", "on");
    ASSERT_TRUE(panel->privacyButton->isVisible());
    tap(centreOf(panel->privacyButton));
    // The button hides and the notice counts as showing within the tap itself, before a frame
    // runs. After OK the button returns because switch A is on; in the first test, with A off, it
    // stays hidden.
    EXPECT_FALSE(panel->privacyButton->isVisible());
    EXPECT_TRUE(panel->privacyShowing);
    advance(1);
    EXPECT_TRUE(withinReach(panel->modalOk));
    EXPECT_TRUE(sceneTouch());

    tap(centreOf(panel->modalOk));
    advance(1);
    EXPECT_FALSE(withinReach(panel->modalOk));
    EXPECT_TRUE(panel->privacyButton->isVisible());
    EXPECT_TRUE(sceneTouch());
}

// Without a privacy page (none set, or one that is no web address) the notice has no link: a
// tap where it would stand does nothing and the notice stays. With one, the link opens it.
TEST_F(PromotionPanel, PrivacyLinkIsShownAndOpensThePageOnlyWhenAWebAddressIsSet) {
    store().setBool(storedKey::downloadAdImageComplete, false);
    struct Case {
        const char* setting;
        bool page;
    };
    for (const Case& c : {Case{"", false}, Case{"https://example.org/privacy", true},
                          Case{"file:///etc/passwd", false}}) {
        SCOPED_TRACE(c.setting);
        mainAd::setPrivacyPolicyUrl(c.setting);
        mainAd* panel = addPanel();
        advance(1);
        ASSERT_TRUE(withinReach(panel->modalOk));  // the start-up notice is up
        EXPECT_EQ(panel->privacyLink->isVisible(), c.page);
        opened_.clear();
        tap(centreOf(panel->privacyLink));
        EXPECT_EQ(opened_,
                  c.page ? std::vector<std::string>{c.setting} : std::vector<std::string>{});
        EXPECT_FALSE(panel->privacyLink->isVisible());
        advance(1);
        EXPECT_EQ(withinReach(panel->modalOk), !c.page);
        panel->removeFromParent();
    }
}

// The notice the privacy button brings back shows the link only with a page to open.
TEST_F(PromotionPanel, PrivacyButtonBringsTheLinkOnlyWithAPage) {
    store().setBool(storedKey::downloadAdImageComplete, false);
    for (const char* setting : {"", "https://example.org/privacy"}) {
        SCOPED_TRACE(setting);
        mainAd::setPrivacyPolicyUrl(setting);
        mainAd* panel = addPanelWithRules("on", "on");
        ASSERT_TRUE(panel->privacyButton->isVisible());
        tap(centreOf(panel->privacyButton));
        advance(1);
        EXPECT_TRUE(withinReach(panel->modalOk));
        EXPECT_EQ(panel->privacyLink->isVisible(), *setting != '\0');
        panel->removeFromParent();
    }
    mainAd::setPrivacyPolicyUrl("");
}

TEST_F(PromotionPanel, WithAOffAndBOnThePrivacyNoticeComesInWithOrWithoutAPicture) {
    std::string undecodable = writePicture("broken.png", 1, 1);
    std::ofstream(undecodable, std::ios::trunc) << "<html>not a picture</html>";
    struct Case {
        bool promoReady;
        std::string path;
    };
    // The rounds are a picture not downloaded, one marked as ready that cannot be decoded, and a
    // good one. The outcome is the same, since B on puts the notice ahead of the promotion, whose
    // opacity is 0 even with a good picture.
    for (const Case& c : {Case{false, kNothingDownloaded}, Case{true, undecodable},
                          Case{true, writePicture("adImage.png", 96, 64)}}) {
        SCOPED_TRACE(c.path);
        store().setBool(storedKey::downloadAdImageComplete, c.promoReady);
        store().setString(storedKey::adImagePath, c.path);
        mainAd* panel = addPanelWithRules("off", "on");
        advance(1);
        EXPECT_TRUE(withinReach(panel->modalOk));
        EXPECT_TRUE(panel->privacyShowing);
        EXPECT_FALSE(panel->privacyButton->isVisible());
        EXPECT_EQ(panel->promoNode->opacity(), 0);
        EXPECT_TRUE(sceneTouch());

        tap(centreOf(panel->modalOk));
        advance(1);
        EXPECT_FALSE(withinReach(panel->modalOk));
        EXPECT_TRUE(sceneTouch());
        panel->removeFromParent();
    }
}

TEST_F(PromotionPanel, BackWhileThePromotionFadesInHoldsItUntilTheDialogHasClosed) {
    store().setString(storedKey::adImagePath, writePicture("adImage.png", 96, 64));
    mainAd* panel = addPanelWithRules("on", "off");
    advance(0.3);
    ASSERT_GT(panel->promoNode->opacity(), 0);
    ASSERT_LT(panel->promoNode->opacity(), 251);

    back();
    ASSERT_TRUE(panel->dialogOpen);
    advance(1.5);  // also past the panel's start-up return of touch
    EXPECT_EQ(panel->promoNode->opacity(), 0);
    EXPECT_FALSE(sceneTouch());
    opened_.clear();
    tap(centreOf(panel->noButton));
    EXPECT_FALSE(panel->dialogOpen);
    EXPECT_TRUE(opened_.empty());

    // The first wait covers the dialog's exit, after which touch is back. The held promotion then
    // fades in from 0 to full opacity during the second.
    advance(0.6);
    EXPECT_TRUE(sceneTouch());
    advance(0.6);
    EXPECT_EQ(panel->promoNode->opacity(), 255);
    back();  // the promotion, solid now, goes out as usual
    advance(0.6);
    EXPECT_EQ(panel->promoNode->opacity(), 0);
    EXPECT_FALSE(panel->dialogOpen);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(PromotionPanel, ARulesTextArrivingUnderTheOpenDialogWaitsUntilItHasClosed) {
    // Whatever the late rules text brings in (the promotion, or the privacy notice), it gives no
    // touch back under the dialog and comes in only once the dialog has closed.
    store().setString(storedKey::adImagePath, writePicture("adImage.png", 96, 64));
    struct Case {
        const char *a, *b;
        bool promotion;
    };
    for (const Case& c : {Case{"on", "off", true}, Case{"off", "on", false}}) {
        SCOPED_TRACE(c.a);
        // This server mode delays the replies, so the back key can open the dialog before the
        // rules text is handled.
        startServer("late-texts");
        store().setString(storedKey::rulesMetaResponce, rulesText(c.a, c.b));
        mainAd* panel = addPanel();
        back();
        ASSERT_TRUE(panel->dialogOpen);
        ASSERT_TRUE(runUntil([&] { return !panel->promoId.empty(); }));
        advance(1.5);
        EXPECT_FALSE(sceneTouch());
        EXPECT_EQ(panel->promoNode->opacity(), 0);
        EXPECT_FALSE(withinReach(panel->modalOk));

        opened_.clear();
        tap(centreOf(panel->noButton));
        EXPECT_FALSE(panel->dialogOpen);
        EXPECT_TRUE(opened_.empty());
        advance(0.6);
        EXPECT_TRUE(sceneTouch());
        advance(0.6);
        if (c.promotion) {
            EXPECT_EQ(panel->promoNode->opacity(), 255);
        } else {
            EXPECT_TRUE(withinReach(panel->modalOk));
            EXPECT_TRUE(panel->privacyShowing);
        }
        // The panel goes first, then the web client with whatever it still has pending, then the
        // server, so the next round can start a server of its own with nothing left over from this
        // one.
        panel->removeFromParent();
        engine::WebClient::destroyInstance();
        server.stop();
    }
}

TEST_F(PromotionPanel, BackWhileTheExitListIsOnItsWayOpensThePlainDialogAtOnce) {
    // A silent server, and one that drips its texts a byte a second (each text would take
    // minutes): either way back answers at once, and the menu's requests give up within the
    // promotion's 20 s limit, though the splash dropped the web client that had it.
    for (const char* mode : {"hang", "drip-texts"}) {
        SCOPED_TRACE(mode);
        startServer(mode);
        engine::WebClient::destroyInstance();
        store().setBool(storedKey::downloadExitImageComplete, true);
        store().setString(storedKey::exitImagePath, writePicture("exitImage.png", 400, 400));
        store().setString(storedKey::rulesMetaResponce, rulesText("on", "on"));
        mainAd* panel = addPanel();
        frames(5);
        ASSERT_TRUE(panel->dialogPending);
        ASSERT_GT(engine::net::transfersInFlight(), 0u);

        sent_.clear();
        back();
        EXPECT_TRUE(panel->dialogOpen);
        EXPECT_FALSE(panel->dialogPending);
        EXPECT_EQ(panel->rateButton, nullptr);  // the plain dialog
        EXPECT_FALSE(sceneTouch());
        EXPECT_EQ(sentNames(), std::vector<std::string>{"hideAd"});
        advance(0.5);
        EXPECT_TRUE(withinReach(panel->yesButton));
        engine::Node* built = panel->dialogRoot;

        if (std::string(mode) == "drip-texts") {
            // The web client's own limit would hold them for 60 s.
            EXPECT_TRUE(testsupport::runFramesUntil(
                [] { return engine::net::transfersInFlight() == 0; }, 30));
            EXPECT_EQ(panel->dialogRoot, built);
            EXPECT_TRUE(panel->dialogOpen);
        }
        back();
        EXPECT_FALSE(panel->dialogOpen);
        advance(0.6);
        EXPECT_TRUE(sceneTouch());
        EXPECT_FALSE(withinReach(panel->yesButton));

        panel->removeFromParent();
        engine::WebClient::destroyInstance();
        server.stop();
    }
}
