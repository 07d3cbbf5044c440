// The exit dialog: the back key, its buttons, the banner around it, the rich dialog's tiles
// with the exit picture, and a dialog still being built.
#include <set>
#include <utility>

#include "ads/exitMenu.h"
#include "engine/net/Transfers.h"
#include "engine/platform/Device.h"
#include "engine/scene/Sprite.h"
#include "game/ExitMenuTestSupport.h"

namespace {

constexpr const char* kExitList =
    "<ids>com.p.one,com.p.two,com.p.three,com.p.four</ids><img>http://x/exit.png</img>";

}  // namespace

class ExitDialog : public PromotionOverlayWorld {
protected:
    exitMenu* addDialog() {
        exitMenu* dialog = exitMenu::createExitMenu(nullptr, host);
        host->addChild(dialog, 100);
        return dialog;
    }
    // Keys as after a launch whose exit picture (400 x 400) was downloaded.
    void downloadedExitPicture(const std::string& exitList = kExitList) {
        store().setBool(storedKey::downloadExitImageComplete, true);
        store().setString(storedKey::exitImagePath, writePicture("exitImage.png", 400, 400));
        store().setString(storedKey::rulesExitMetaResponce, exitList);
    }
    // A rich dialog, built once the exit list has come from the loopback server.
    exitMenu* addRichDialog() {
        startServer();
        exitMenu* dialog = addDialog();
        EXPECT_TRUE(runUntil([&] { return !dialog->building; }));
        return dialog;
    }
};

// Starts with an exit status other than 0 left behind, so that yes has to set it.
class ExitDialogEnding : public ExitDialog {
protected:
    void SetUp() override {
        engine::Device::instance().endProcess(9);
        ExitDialog::SetUp();  // the fresh director forgets the end, the status stays
    }
};

TEST_F(ExitDialog, BackTwiceOpensAndClosesItAndTouchReturnsHalfASecondLater) {
    exitMenu* dialog = addDialog();
    ASSERT_FALSE(dialog->building);  // no exit picture: the plain dialog, built at once
    EXPECT_EQ(dialog->rateButton, nullptr);
    EXPECT_FALSE(withinReach(dialog->yesButton));

    sent_.clear();
    back();
    EXPECT_TRUE(dialog->dialogOpen);
    EXPECT_FALSE(sceneTouch());
    EXPECT_EQ(sentNames(), std::vector<std::string>{"hideAd"});
    advance(0.5);
    EXPECT_TRUE(withinReach(dialog->yesButton));
    EXPECT_TRUE(withinReach(dialog->noButton));

    back();
    EXPECT_FALSE(dialog->dialogOpen);
    EXPECT_TRUE(wasSent("showAd"));
    advance(0.4);
    EXPECT_FALSE(sceneTouch());
    advance(0.2);
    EXPECT_TRUE(sceneTouch());
    EXPECT_FALSE(withinReach(dialog->yesButton));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(ExitDialog, ReopeningBeforeTouchReturnsKeepsTheScreenLocked) {
    exitMenu* dialog = addDialog();
    back();
    back();
    advance(0.2);
    back();  // open again while the close's return of touch is still pending
    advance(1);
    EXPECT_TRUE(dialog->dialogOpen);
    EXPECT_FALSE(sceneTouch());
}

TEST_F(ExitDialogEnding, NoClosesItAndYesEndsTheProcessWithStatusZero) {
    ASSERT_EQ(engine::Device::instance().exitStatus(), 9);
    exitMenu* dialog = addDialog();

    back();
    advance(0.5);
    engine::Vec2 yesOnScreen = centreOf(dialog->yesButton);
    tap(centreOf(dialog->noButton));
    EXPECT_FALSE(dialog->dialogOpen);
    advance(1);
    // Closed, the buttons are out of reach: a tap where yes stood does nothing.
    tap(yesOnScreen);
    EXPECT_FALSE(engine::Director::instance().isEndRequested());

    back();
    advance(0.5);
    tap(centreOf(dialog->yesButton));
    EXPECT_TRUE(engine::Director::instance().isEndRequested());
    EXPECT_EQ(engine::Device::instance().exitStatus(), 0);
}

TEST_F(ExitDialog, OpenShowsTheScreenAtFullHeightAndCloseMakesRoomForTheBanner) {
    // A banner of 64 px over a scene 640 px high: a squeeze to 0.9, unless the main menu or the
    // loading screen is showing (also when that is only known by the time of the close).
    struct Case {
        bool onMain, loadingAtStart, loadingAtClose;
        float scaleAfterClose;
    };
    for (const Case& c : {Case{false, false, false, 0.9f}, Case{true, false, false, 1.0f},
                          Case{false, true, true, 1.0f}, Case{false, false, true, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.onMain << c.loadingAtStart << c.loadingAtClose);
        store().setBool(storedKey::scaleY, true);
        store().setInt(storedKey::adData, 64);
        store().setBool(storedKey::isOnMain, c.onMain);
        store().setBool(storedKey::isOnLoading, c.loadingAtStart);
        host->setScaleY(1.0f);
        exitMenu* dialog = addDialog();
        EXPECT_FLOAT_EQ(host->scaleY(), c.loadingAtStart || c.onMain ? 1.0f : 0.9f);

        back();
        EXPECT_FLOAT_EQ(host->scaleY(), 1.0f);
        store().setBool(storedKey::isOnLoading, c.loadingAtClose);
        back();
        EXPECT_FLOAT_EQ(host->scaleY(), c.scaleAfterClose);
        dialog->removeFromParent();
    }
}

TEST_F(ExitDialog, BackWhileTheExitListIsOnItsWayOpensThePlainDialogAtOnce) {
    // A request that never answers, and one that answers in full after the dialog was opened:
    // either way back answers at once, and the late list builds no second dialog.
    for (const char* mode : {"hang", "late-texts"}) {
        SCOPED_TRACE(mode);
        startServer(mode);
        downloadedExitPicture();
        store().setBool(storedKey::laodingImages, true);  // the downloader asks for nothing
        exitMenu* dialog = addDialog();
        frames(5);
        ASSERT_TRUE(dialog->building);

        sent_.clear();
        back();
        EXPECT_FALSE(dialog->building);
        EXPECT_TRUE(dialog->dialogOpen);
        EXPECT_EQ(dialog->rateButton, nullptr);
        EXPECT_FALSE(sceneTouch());
        EXPECT_EQ(sentNames(), std::vector<std::string>{"hideAd"});
        engine::Node* built = dialog->dialogRoot;

        if (std::string(mode) == "hang")
            testsupport::runFramesFor(1);
        else
            EXPECT_TRUE(runUntil([] { return engine::net::transfersInFlight() == 0; }));
        EXPECT_EQ(dialog->dialogRoot, built);
        EXPECT_EQ(dialog->children().size(), 1u);
        EXPECT_EQ(dialog->tile0, nullptr);
        EXPECT_TRUE(dialog->dialogOpen);
        EXPECT_TRUE(withinReach(dialog->noButton));

        tap(centreOf(dialog->noButton));
        EXPECT_FALSE(dialog->dialogOpen);
        advance(0.6);
        EXPECT_TRUE(sceneTouch());
        back();
        EXPECT_TRUE(dialog->dialogOpen);
        EXPECT_EQ(dialog->dialogRoot, built);

        dialog->removeFromParent();
        engine::WebClient::destroyInstance();
        server.stop();
        store().setBool(storedKey::touchState, true);
    }
}

TEST_F(ExitDialog, TilesShowOneIconRowAndOpenTheMatchingApps) {
    downloadedExitPicture();
    exitMenu* dialog = addRichDialog();
    ASSERT_NE(dialog->tile0, nullptr);
    ASSERT_NE(dialog->tile1, nullptr);
    const std::string ids[2][2] = {{"com.p.one", "com.p.two"}, {"com.p.three", "com.p.four"}};

    srand48(11);
    std::set<std::pair<int, int>> seen;  // (row, column) pairs tapped
    for (int opening = 0; opening < 40 && seen.size() < 4; ++opening) {
        back();
        advance(0.5);
        int row = dialog->tileRow;
        int column = opening % 2;
        EXPECT_EQ(dialog->tile0->textureRect(), engine::Rect(0, 200.0f * row, 200, 200));
        EXPECT_EQ(dialog->tile1->textureRect(), engine::Rect(200, 200.0f * row, 200, 200));

        opened_.clear();
        tap(centreOf(column == 0 ? dialog->tile0 : dialog->tile1));
        EXPECT_EQ(opened_, std::vector<std::string>{"market://details?id=" + ids[row][column]});
        EXPECT_FALSE(dialog->dialogOpen);
        seen.insert({row, column});
        advance(1);
    }
    EXPECT_EQ(seen.size(), 4u);

    back();
    advance(0.5);
    opened_.clear();
    tap(centreOf(dialog->rateButton));
    EXPECT_EQ(opened_, std::vector<std::string>{"market://details?id=com.pellacorn.Tamberlune"});
    EXPECT_FALSE(dialog->dialogOpen);
}

TEST_F(ExitDialog, ATileWhoseAppIdIsNoStoreNameDoesNothing) {
    downloadedExitPicture(
        "<ids>javascript:alert(1),com.p.two,x y,com.p.four</ids><img>http://x/e.png</img>");
    exitMenu* dialog = addRichDialog();
    ASSERT_NE(dialog->tile0, nullptr);
    srand48(3);
    for (int opening = 0; opening < 4; ++opening) {
        back();
        advance(0.5);
        opened_.clear();
        tap(centreOf(dialog->tile0));
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(dialog->dialogOpen);
        back();
        advance(1);
    }
}

TEST_F(ExitDialog, WithoutAUsableExitPictureTheDialogIsPlain) {
    for (std::string path : {std::string(kNothingDownloaded), writePicture("small.png", 100, 100),
                             std::string("/no/such/exitImage.png")}) {
        SCOPED_TRACE(path);
        downloadedExitPicture();
        store().setString(storedKey::exitImagePath, path);
        exitMenu* dialog = addRichDialog();
        EXPECT_FALSE(dialog->building);
        EXPECT_EQ(dialog->rateButton, nullptr);
        EXPECT_EQ(dialog->tile0, nullptr);
        ASSERT_NE(dialog->yesButton, nullptr);
        dialog->removeFromParent();
        server.stop();
    }
}

TEST_F(ExitDialog, TheBackKeyGoesWithTheDialogsScreen) {
    addDialog();
    engine::Director::instance().replaceScene(engine::Scene::create());
    frames(3);
    sent_.clear();
    back();  // the old dialog is gone; nothing may reach it
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(sceneTouch());
}
