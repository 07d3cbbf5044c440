// The promotion downloader against the loopback promotion server: a launch stores both texts
// and all three pictures; errors, hangs, cut-short pictures and unusable texts leave the keys
// as readers expect; the texts are asked for again only when needed, and each picture is
// downloaded at most once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ads/Promotion.h"
#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/net/Downloader.h"
#include "engine/net/WebClient.h"
#include "support/PromoServer.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

// The server puts its own address in place of {base}. The numbers 3, 7 and 2 differ from the 2, 5
// and 1 that writeSplashStartValues stores, so a test can tell a handled reply from none.
constexpr const char* kRulesText =
    "a=on|b=off|useCase=3|load=7|show=2|ids=com.p.one,com.p.two,com.p.three,com.p.four|"
    "thumb={base}/pictures/thumb.png|promo=com.p.promo|ad={base}/pictures/ad.png";
constexpr const char* kExitText =
    "<ids>com.p.one,com.p.two,com.p.three,com.p.four</ids><img>{base}/pictures/exit.png</img>";

// Index 0 is the exit picture, 1 the promotion picture and 2 the thumbnail, in this list as in
// kDoneFlags and kPathKeys. The launch test walks the three with one index, so their order has to
// stay the same.
const char* const kPictureFiles[] = {"exitImage.png", "adImage.png", "newImage.png"};
const char* const kDoneFlags[] = {"downloadExitImageComplete", "downloadAdImageComplete",
                                  "downloadThumbImageComplete"};
const char* const kTextKeys[] = {"rulesMetaResponce", "rulesExitMetaResponce"};
const char* const kPathKeys[] = {"exitImagePath", "adImagePath", "newImagePath"};

// Each round swaps the first mark left and searches from the start again, until find reports npos.
// `base` must not contain the mark itself, or the loop would not end.
std::string replaceBase(std::string text, const std::string& base) {
    for (std::size_t at; (at = text.find("{base}")) != std::string::npos;)
        text.replace(at, 6, base);
    return text;
}

class PromotionNet : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "promotion-XXXXXX").string();
        // mkdtemp writes the folder's real name over the six X characters, so it needs a buffer
        // that can be changed, and `pattern` holds the finished path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::FileUtils::instance().setWritablePath(folder.string());
        KeyValueStore::instance().open((folder / "store.sqlite").string());
        writeSplashStartValues();
    }
    void TearDown() override {
        // The promotion goes first, while the web client and the store it works with still exist.
        // The store is closed before the folder is removed, because its file lies in there.
        promotion.reset();
        engine::WebClient::destroyInstance();
        Promotion::setServerAddress("");
        KeyValueStore::instance().close();
        engine::FileUtils::instance().setWritablePath("");  // back to the default folder
        fs::remove_all(folder);
    }

    // Starts the server in `mode` serving the two texts above, and a promotion object for it.
    void startServer(const std::string& mode = "normal") {
        ASSERT_TRUE(server.start(mode)) << server.error();
        ASSERT_TRUE(server.setText("rules", kRulesText));
        ASSERT_TRUE(server.setText("exit", kExitText));
        Promotion::setServerAddress(server.url());
        makePromotion();
    }
    void makePromotion() {
        promotion = std::make_unique<Promotion>();
        // The short stall limits, one for pictures and one for texts, let a hanging server's
        // transfers fail well inside the eight seconds that settle allows.
        promotion->downloader->setStallTimeout(1);
        engine::WebClient::instance().setStallTimeout(1);
    }

    // What the splash writes before it starts the downloads.
    void writeSplashStartValues() {
        KeyValueStore& store = KeyValueStore::instance();
        // "NULL" is a literal four-letter text that marks a missing text or path. "laodingImages"
        // starts true and goes false when the texts cannot be had, and the tests read that as the
        // sign of failure.
        for (const char* key : kTextKeys)
            store.setString(key, "NULL");
        for (const char* key : kPathKeys)
            store.setString(key, "NULL");
        store.setBool("laodingImages", true);
        for (const char* key : kDoneFlags)
            store.setBool(key, false);
        store.setInt("useCase", 2);
        store.setInt("load", 5);
        store.setInt("show", 1);
    }

    // Runs frames until no text request and no download is pending.
    bool settle(double seconds = 8) {
        // A handled text starts picture downloads, so work moves from the web client to the
        // downloader and one count alone could be zero too early. The result tells whether both
        // ran out in time, which is why callers assert it.
        return testsupport::runFramesUntil(
            [&] {
                return engine::WebClient::instance().pendingCount() == 0 &&
                       promotion->downloader->pendingCount() == 0;
            },
            seconds);
    }

    void expectNothingDownloaded() {
        KeyValueStore& store = KeyValueStore::instance();
        for (const char* key : kDoneFlags)
            EXPECT_FALSE(store.boolForKey(key, true)) << key;
        for (const char* file : kPictureFiles)
            EXPECT_FALSE(fs::exists(folder / file)) << file;
    }
    std::string stored(const char* key) { return KeyValueStore::instance().stringForKey(key, "?"); }
    std::string base() const { return server.url(); }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives names in no fixed order, so they are sorted before a test
        // compares them with a written list.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::PromoServer server;
    fs::path folder;
    std::unique_ptr<Promotion> promotion;
};

bool isPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    // A file shorter than eight bytes puts the stream into its fail state, and `in` then makes the
    // result false.
    in.read(magic, 8);
    return in && std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

TEST_F(PromotionNet, LaunchStoresBothTextsAndAllThreePictures) {
    startServer();
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    KeyValueStore& store = KeyValueStore::instance();
    EXPECT_EQ(stored("rulesMetaResponce"), replaceBase(kRulesText, base()));
    EXPECT_EQ(stored("rulesExitMetaResponce"), replaceBase(kExitText, base()));
    EXPECT_EQ(store.intForKey("useCase"), 3);
    EXPECT_EQ(store.intForKey("load"), 7);
    EXPECT_EQ(store.intForKey("show"), 2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kPictureFiles[i]);
        EXPECT_TRUE(store.boolForKey(kDoneFlags[i]));
        EXPECT_EQ(stored(kPathKeys[i]),
                  engine::FileUtils::instance().writablePath() + kPictureFiles[i]);
        EXPECT_TRUE(isPng(stored(kPathKeys[i])));
    }
    EXPECT_TRUE(store.boolForKey("laodingImages"));
    EXPECT_EQ(promotion->finishedDownloads, 3);
    EXPECT_EQ(promotion->exitIds[3], "com.p.four");
    EXPECT_EQ(promotion->exitImageUrl, base() + "/pictures/exit.png");
    EXPECT_EQ(promotion->rules.promoId, "com.p.promo");
    // The exact list also shows that no temporary download file stays behind.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"adImage.png", "exitImage.png",
                                                         "newImage.png", "store.sqlite"}));
}

TEST_F(PromotionNet, ServerErrorOrHangLeavesTheKeysAtNull) {
    for (const char* mode : {"notfound", "hang"}) {
        SCOPED_TRACE(mode);
        startServer(mode);
        // The first round leaves "laodingImages" false, so the start values are written again;
        // otherwise the second round could pass that check without a failure of its own.
        writeSplashStartValues();
        promotion->callForLinks();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(KeyValueStore::instance().boolForKey("laodingImages", true));
        for (const char* key : kTextKeys)
            EXPECT_EQ(stored(key), "NULL") << key;
        for (const char* key : kPathKeys)
            EXPECT_EQ(stored(key), "NULL") << key;
        EXPECT_EQ(KeyValueStore::instance().intForKey("useCase"), 2);
        expectNothingDownloaded();
        server.stop();
    }
}

TEST_F(PromotionNet, WithoutAServerNothingIsRequested) {
    // The server runs although its address is not given to the promotion, so its empty request log
    // is evidence that nothing was asked.
    ASSERT_TRUE(server.start());
    Promotion::setServerAddress("");
    makePromotion();
    promotion->callForLinks();
    // No frame has run yet, so this shows that callForLinks itself gives up and does not start a
    // transfer that fails later.
    EXPECT_EQ(engine::net::transfersInFlight(), 0u);
    EXPECT_FALSE(KeyValueStore::instance().boolForKey("laodingImages", true));
    testsupport::runFramesFor(0.2);
    for (const char* key : kTextKeys)
        EXPECT_EQ(stored(key), "NULL") << key;
    expectNothingDownloaded();
    EXPECT_TRUE(server.requestLog().empty());

    // An address that is not a web address counts as no server.
    Promotion::setServerAddress("file:///etc");
    EXPECT_EQ(Promotion::serverAddress(), "");
}

TEST_F(PromotionNet, CutShortPicturesLeaveNoFileAndTheirFlagsFalse) {
    startServer("cut");
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    expectNothingDownloaded();
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"store.sqlite"});
    // A failed exit picture or promotion picture also drops the text that named it.
    EXPECT_EQ(stored("rulesExitMetaResponce"), "NULL");
    EXPECT_EQ(stored("rulesMetaResponce"), "NULL");
    // finishedDownloads counts downloads that ended, failed ones included, so three cut pictures
    // still give 3.
    EXPECT_EQ(promotion->finishedDownloads, 3);
}

// Answers that carry no usable picture fail their download like a cut transfer: the flags stay
// false, no file is kept for a reader to decode, and a picture refused by its header is one
// quiet content error.
TEST_F(PromotionNet, PictureAnswersWithoutAUsablePngFailTheirDownloads) {
    struct Case {
        const char* mode;
        std::size_t contentErrors;
    };
    const Case cases[] = {{"huge-png", 3}, {"huge-gif", 3},  {"html", 3},
                          {"empty", 0},    {"nocontent", 0}, {"notmodified", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startServer(c.mode);
        writeSplashStartValues();
        // The count carries over from round to round unless it is reset. Three pictures refused by
        // their headers give 3 in one round; in the modes that expect 0 the downloads fail without
        // a content error.
        engine::resetContentErrorCount();
        promotion->callForLinks();
        ASSERT_TRUE(settle());
        EXPECT_EQ(promotion->finishedDownloads, 3);
        expectNothingDownloaded();
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"store.sqlite"});
        EXPECT_EQ(engine::contentErrorCount(), c.contentErrors);
        server.stop();
    }
}

TEST_F(PromotionNet, TemporaryFilesOfACutTransferGoAtTheNextStart) {
    for (const char* name : {"adImage.png.download-Xy12Zw", "exitImage.png.download-000000"})
        std::ofstream(folder / name) << "part of a picture";
    // Making the object is enough to clear the leftovers: no call for links and no frame follows.
    // The store's file in the same folder is left alone.
    makePromotion();
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"store.sqlite"});
}

TEST_F(PromotionNet, AFailedThumbnailClearsOnlyItsOwnFlag) {
    startServer("cut-thumb");
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    KeyValueStore& store = KeyValueStore::instance();
    EXPECT_TRUE(store.boolForKey("downloadExitImageComplete"));
    EXPECT_TRUE(store.boolForKey("downloadAdImageComplete"));
    EXPECT_FALSE(store.boolForKey("downloadThumbImageComplete", true));
    EXPECT_FALSE(fs::exists(folder / "newImage.png"));
    // A failed thumbnail leaves both texts stored, while a cut exit or promotion picture puts its
    // text back to "NULL", as the cut-short test shows.
    EXPECT_EQ(stored("rulesExitMetaResponce"), replaceBase(kExitText, base()));
    EXPECT_EQ(stored("rulesMetaResponce"), replaceBase(kRulesText, base()));
}

TEST_F(PromotionNet, ASecondExitListReplyStartsNoSecondDownload) {
    startServer();
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    // Pretend the exit picture is missing, so the exit list is asked for and answered again.
    KeyValueStore::instance().setBool("downloadExitImageComplete", false);
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.countRequests(Promotion::kExitListPath), 2);
    // The list was answered twice but the picture was fetched once: the same object does not
    // download it again, even with the flag put back to false.
    EXPECT_EQ(server.countRequests("/pictures/exit.png"), 1);
}

TEST_F(PromotionNet, AfterTheExitPictureTheExitListIsNotAskedForAgain) {
    startServer();
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    // Clearing the log makes the counts below cover the second call alone. That call fetches the
    // rules text again but not the promotion picture, which the first call already brought.
    ASSERT_TRUE(server.clearLog());
    // With "laodingImages" false the rules text is still wanted; the exit list is not.
    KeyValueStore::instance().setBool("laodingImages", false);
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.countRequests(Promotion::kExitListPath), 0);
    EXPECT_EQ(server.countRequests(Promotion::kRulesPath), 1);
    EXPECT_EQ(server.countRequests("/pictures/ad.png"), 0);
}

TEST_F(PromotionNet, RulesWithAnEmptyThumbnailFieldDownloadNoThumbnail) {
    startServer();
    // This replaces the text set by startServer before the first request is made. The empty
    // seventh field keeps its place, so the promotion picture's address two fields later is still
    // found and that picture is downloaded.
    ASSERT_TRUE(
        server.setText("rules",
                       "a=on|b=on|useCase=1|load=2|show=3|ids=a.b,c.d,e.f,g.h|thumb=|promo=p.q|"
                       "ad={base}/pictures/ad.png"));
    promotion->callForLinks();
    ASSERT_TRUE(settle());
    KeyValueStore& store = KeyValueStore::instance();
    EXPECT_FALSE(store.boolForKey("downloadThumbImageComplete", true));
    EXPECT_EQ(stored("newImagePath"), "NULL");
    EXPECT_FALSE(fs::exists(folder / "newImage.png"));
    EXPECT_EQ(server.countRequests("/pictures/thumb.png"), 0);
    EXPECT_TRUE(store.boolForKey("downloadAdImageComplete"));
}

TEST_F(PromotionNet, TextsWithoutUsablePictureAddressesDownloadNothing) {
    struct Case {
        const char* mode;
        const char* rules;
        const char* exit;
    };
    // The first row hands good texts to a server mode that spoils the answer. The second arrives
    // intact but names file and ftp addresses, which do not count as web addresses. Neither may
    // lead to a picture request.
    const Case cases[] = {
        {"malformed", kRulesText, kExitText},
        {"normal", "on|on|1|2|3|a,b,c,d|file:///etc/passwd|p.q|ftp://127.0.0.1/a.png",
         "<ids>a,b,c,d</ids><img>file:///etc/hostname</img>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startServer(c.mode);
        ASSERT_TRUE(server.setText("rules", c.rules));
        ASSERT_TRUE(server.setText("exit", c.exit));
        writeSplashStartValues();
        promotion->callForLinks();
        ASSERT_TRUE(settle());
        expectNothingDownloaded();
        for (const char* key : kPathKeys)
            EXPECT_EQ(stored(key), "NULL") << key;
        // rfind with position 0 can match only at the front, so this says that the path does not
        // begin with "/pictures/".
        for (const std::string& path : server.requestLog())
            EXPECT_EQ(path.rfind("/pictures/", 0), std::string::npos) << path;
        server.stop();
    }
}

TEST_F(PromotionNet, RepliesForADestroyedPromotionAreDropped) {
    startServer("hang");
    promotion->callForLinks();
    // The old object is destroyed while its requests still hang, and before the new one is made.
    // The requests then time out in the web client; a failure that reached the new object would
    // have set "laodingImages" to false.
    promotion.reset();
    makePromotion();
    testsupport::runFramesUntil([] { return engine::WebClient::instance().pendingCount() == 0; },
                                5);
    // The replies that failed belonged to the first object; this one saw nothing.
    EXPECT_TRUE(KeyValueStore::instance().boolForKey("laodingImages", false));
}

}  // namespace
