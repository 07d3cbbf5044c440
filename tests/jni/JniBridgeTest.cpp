// The message bridge through a real VM: the game runs headless inside NativeGame, its messages
// reach AndroidNDKHelper, and the Java side's replies come back through the native entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ads/NDKHelper.h"
#include "ads/SendMessageWithParams.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/JavaChannel.h"
#include "engine/platform/jni/JniChannel.h"
#include "engine/scene/Scene.h"
#include "tests/jni/JavaTestVm.h"

namespace {

namespace fs = std::filesystem;
using jnitest::kHelperClass;
using jnitest::kPeerClass;

// Each test sends a message with SendMessageWithParams or a reply from Java, moves game time on
// with jnitest::advance, and checks what Java received and what the registered callbacks saw. The
// game, its key-value store and the Java classes live on from test to test, so SetUp puts back the
// state the tests depend on and gives each one an empty screen. Replies take effect only while
// advance runs, which lets a test look at the state just before and just after a reply is due.
// ReplyProbe records the callback's side of the exchange.
constexpr double kFrame = 1.0 / 30;
constexpr const char* kTestGroup = "jniTest";

// What a registered reply saw.
struct ReplyProbe {
    // The callback fills this in and the test reads it later, so the data is copied. hadData tells
    // a reply without parameters, where the callback gets a null pointer, from one whose
    // parameters are empty.
    int calls = 0;
    bool onMainThread = false;
    bool hadData = false;
    engine::Value data;
};

// Two equal readings around an advance show that no frame ran. The count begins again when the
// game is stopped and started.
std::uint64_t frameNow() {
    return engine::Director::instance().frameCount();
}

engine::Value bannerParams() {
    engine::Value params;
    params.dict().set("bundleid", "loadADMob");
    return params;
}

class JavaBridge : public ::testing::Test {
protected:
    void SetUp() override {
        jnitest::startGameOnce();
        jnitest::callVoid(kHelperClass, "reset", "()V");
        for (const char* group : {"bannerSel", "AdSelectors", kTestGroup})
            NDKHelper::RemoveSelectorsInGroup(group);
        engine::KeyValueStore& store = engine::KeyValueStore::instance();
        // A banner reply writes both keys. Left over from an earlier test, they would look like a
        // reply that has already come.
        store.setBool("scaleY", false);
        store.setInt("adData", 0);
        // A screen of our own in place of the game's, entered before the test begins.
        auto* scene = engine::Scene::create();
        screen_ = engine::Node::create();
        scene->addChild(screen_);
        engine::Director::instance().replaceScene(scene);
        // The order matters: the frame lets the new scene take over, and the messages are drained
        // after it, so that whatever the game sent until then does not turn up in the test's first
        // takeJavaMessages.
        jnitest::advance(kFrame);
        jnitest::takeJavaMessages();
    }

    void TearDown() override {
        // The callbacks hold plain pointers to probes on the test body's stack, which are gone by
        // now. No frame runs between the end of the body and this removal, so none of them is
        // called too late.
        for (const char* group : {"bannerSel", "AdSelectors", kTestGroup})
            NDKHelper::RemoveSelectorsInGroup(group);
    }

    // The probe must outlive the registration, as only its address is kept.
    void registerReply(const std::string& group, const std::string& name, ReplyProbe* probe) {
        NDKHelper::AddSelector(
            group, name,
            [probe](engine::Node*, const engine::Value* data) {
                ++probe->calls;
                // Asked inside the callback, because the delivering thread cannot be told
                // afterwards.
                probe->onMainThread = engine::Director::instance().isMainThread();
                probe->hadData = data != nullptr;
                if (data)
                    probe->data = *data;
            },
            screen_);
    }

    // What a screen does to ask for a banner.
    void requestBanner(ReplyProbe* probe) {
        engine::Value params = bannerParams();
        // The message leaves before its callback is registered. That works because Java's answer
        // is due half a second of game time later, and game time moves only in advance.
        SendMessageWithParams("loadAdMobBanner", &params);
        // Clears any earlier banner callback, so the group holds just the one added next.
        NDKHelper::RemoveSelectorsInGroup("bannerSel");
        registerReply("bannerSel", "returnFromBanner", probe);
    }

    // Created anew by SetUp for each test. Actions run on it, and the callbacks are registered
    // with it as their node.
    engine::Node* screen_ = nullptr;
};

TEST_F(JavaBridge, BannerRequestArrivesAsCompactJsonAndItsSizeReplyIsStored) {
    ReplyProbe banner;
    requestBanner(&banner);
    // The comparison is with the exact text, so it also fixes the order of the keys and the
    // absence of spaces.
    EXPECT_EQ(jnitest::takeJavaMessages(),
              std::vector<std::string>{"{\"calling_method_name\":\"loadAdMobBanner\","
                                       "\"calling_method_params\":{\"bundleid\":\"loadADMob\"}}"});
    EXPECT_TRUE(jnitest::callBoolean(kHelperClass, "bannerShown", "()Z"));

    // The Java side answers half a second later with the banner's height.
    jnitest::advance(0.4);
    EXPECT_FALSE(engine::KeyValueStore::instance().boolForKey("scaleY"));
    // 0.4 + 0.2 = 0.6 s, past the 0.5 s at which the reply is due, while the check above was made
    // before it.
    jnitest::advance(0.2);
    EXPECT_TRUE(engine::KeyValueStore::instance().boolForKey("scaleY"));
    EXPECT_EQ(engine::KeyValueStore::instance().intForKey("adData"), 100);
    // ... which the game answers by hiding the ad, through Java again; the callback is not run.
    EXPECT_EQ(jnitest::takeJavaMessages(),
              std::vector<std::string>{"{\"calling_method_name\":\"hideAd\"}"});
    EXPECT_FALSE(jnitest::callBoolean(kHelperClass, "bannerShown", "()Z"));
    EXPECT_EQ(banner.calls, 0);
}

TEST_F(JavaBridge, ReplyFromJavaReachesItsCallbackAtTheNextActionStep) {
    ReplyProbe closed;
    registerReply("AdSelectors", "onCloseReturn", &closed);
    jnitest::sendReply(
        "{\"calling_method_name\":\"onCloseReturn\",\"calling_method_params\":{\"n\":5}}");
    // sendReply has already returned, yet the callback has not run: a reply is queued even when it
    // comes in on the engine's own thread.
    EXPECT_EQ(closed.calls, 0);
    jnitest::advance(kFrame);
    ASSERT_EQ(closed.calls, 1);
    ASSERT_TRUE(closed.hadData);
    // The JSON number 5 is read here as the text "5".
    EXPECT_EQ(closed.data.asDict().find("n")->asString(), "5");
}

TEST_F(JavaBridge, InterstitialIsClosedByJavaAfterItsShowingTime) {
    ReplyProbe loaded;
    ReplyProbe closed;
    registerReply("AdSelectors", "returnFromAD", &loaded);
    engine::Value params = bannerParams();
    SendMessageWithParams("requestAdMobInterstitial", &params);
    jnitest::advance(0.3);
    EXPECT_EQ(loaded.calls, 1);

    // Takes the returnFromAD callback out, so from here on only the closing reply has a callback
    // in this group.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    registerReply("AdSelectors", "onCloseReturn", &closed);
    SendMessageWithParams("loadAdMobInterstitial", &params);
    // 2.9 s is still too early and 2.9 + 0.2 = 3.1 s is late enough, so the closing reply falls
    // between the two. The time counts from the second message, not from the start of the test.
    jnitest::advance(2.9);
    EXPECT_EQ(closed.calls, 0);
    jnitest::advance(0.2);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_FALSE(closed.hadData);
}

TEST_F(JavaBridge, ReplyFromAnotherJavaThreadIsDeliveredOnTheEngineThreadInTheNextFrame) {
    ReplyProbe closed;
    registerReply("AdSelectors", "onCloseReturn", &closed);
    jstring reply = engine::JniChannel::newString(jnitest::env(),
                                                  "{\"calling_method_name\":\"onCloseReturn\"}");
    jnitest::callVoid(kPeerClass, "replyFromAnotherThread", "(Ljava/lang/String;)V", reply);
    jnitest::env()->DeleteLocalRef(reply);
    // The other thread has finished, and the reply waits.
    EXPECT_EQ(closed.calls, 0);
    jnitest::advance(kFrame);
    ASSERT_EQ(closed.calls, 1);
    EXPECT_TRUE(closed.onMainThread);
}

TEST_F(JavaBridge, NonAsciiParameterArrivesInJavaUnchanged) {
    engine::Value params;
    // The text mixes characters of one to four UTF-8 bytes. The last one lies beyond 16 bits, so
    // its JSON escape needs a surrogate pair, D83C DF89.
    params.dict().set("text", "Grüße, 日本 🎉");
    SendMessageWithParams("showAd", &params);
    std::vector<std::string> messages = jnitest::takeJavaMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The JSON must be pure ASCII, with other characters escaped. The cast is needed where char is
    // signed: the first byte of "ü", 0xC3, would count as -61 and pass the comparison.
    for (char c : messages[0])
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << messages[0];
    jstring json = engine::JniChannel::newString(jnitest::env(), messages[0]);
    jstring key = engine::JniChannel::newString(jnitest::env(), "text");
    // Java parses the JSON itself, so the escapes are judged by the side that has to read them.
    EXPECT_TRUE(jnitest::callBoolean(kPeerClass, "parameterIsNonAscii",
                                     "(Ljava/lang/String;Ljava/lang/String;)Z", json, key));
    jnitest::env()->DeleteLocalRef(json);
    jnitest::env()->DeleteLocalRef(key);
}

TEST_F(JavaBridge, MissingJavaClassLogsOneLineAndTheGameGoesOn) {
    std::vector<std::string> lines;
    std::size_t handle =
        engine::addLogObserver([&](std::string_view line) { lines.emplace_back(line); });
    int later = 0;
    // Making the call from an action puts the failure in the middle of a frame, where a Java
    // exception left pending would disturb the JNI calls that follow.
    screen_->runAction(engine::CallFunc::create([] {
        engine::JavaChannel::instance().callStaticStringMethod(
            "com/pellacorn/Tamberlune/Gone", kJavaReceiveMethod, kJavaReceiveSignature,
            "{\"calling_method_name\":\"showAd\"}");
    }));
    jnitest::advance(kFrame);
    // Runs in a later frame, so `later` becomes 1 only if the frame loop and its actions survived
    // the failed call.
    screen_->runAction(engine::CallFunc::create([&] { ++later; }));
    jnitest::advance(kFrame);
    // The observer writes into the local `lines`, so it goes before the first ASSERT, which could
    // leave the test early.
    engine::removeLogObserver(handle);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("com/pellacorn/Tamberlune/Gone"), std::string::npos);
    EXPECT_FALSE(jnitest::env()->ExceptionCheck());
    EXPECT_EQ(later, 1);
    SendMessageWithParams("hideAd", nullptr);
    EXPECT_EQ(jnitest::takeJavaMessages(),
              std::vector<std::string>{"{\"calling_method_name\":\"hideAd\"}"});
}

TEST_F(JavaBridge, SavePhotoCopiesThePictureIntoTheGallery) {
    fs::path data = jnitest::startGameOnce();
    // The data folder is shared by the whole binary, so pictures from an earlier run of this test
    // would upset the numbering.
    fs::remove_all(data / "gallery");
    SendMessageWithParams("savePhoto", nullptr);  // nothing captured yet: nothing saved
    EXPECT_FALSE(fs::exists(data / "gallery" / "photo-1.png"));

    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Java is asked to copy them.
    std::ofstream(data / "GalleryImageName.png", std::ios::binary) << "picture bytes";
    SendMessageWithParams("savePhoto", nullptr);
    // A second save makes photo-2.png and leaves photo-1.png as it was. The attempt without a
    // picture used up no number.
    SendMessageWithParams("savePhoto", nullptr);
    for (const char* name : {"photo-1.png", "photo-2.png"}) {
        std::ifstream saved(data / "gallery" / name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A missing
        // file gives no bytes and fails the comparison.
        std::string bytes((std::istreambuf_iterator<char>(saved)), {});
        EXPECT_EQ(bytes, "picture bytes") << name;
    }
}

TEST_F(JavaBridge, NativeGamePauseStopsTheFrameLoopUntilResume) {
    using jnitest::kGameClass;
    int fired = 0;
    screen_->runAction(engine::Sequence::create(
        {engine::Wait::create(2), engine::CallFunc::create([&] { ++fired; })}));
    ReplyProbe probe;
    requestBanner(&probe);  // the Java side answers 0.5 s later, in game time
    engine::KeyValueStore& store = engine::KeyValueStore::instance();

    jnitest::callVoid(kGameClass, "pause", "()V");
    jnitest::callVoid(kGameClass, "pause", "()V");
    EXPECT_TRUE(jnitest::callBoolean(kGameClass, "isPaused", "()Z"));
    std::uint64_t frames = frameNow();
    // Far longer than the 0.5 s of the reply and the 2 s of the wait, so either would show if
    // paused time counted.
    jnitest::advance(20.0);
    EXPECT_EQ(frameNow(), frames);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(store.boolForKey("scaleY")) << "the Java side's clock stands still too";

    jnitest::callVoid(kGameClass, "resume", "()V");
    jnitest::callVoid(kGameClass, "resume", "()V");
    EXPECT_FALSE(jnitest::callBoolean(kGameClass, "isPaused", "()Z"));
    // Time goes on from where it stood: 1.9 s is past the reply's 0.5 s but short of the 2 s wait,
    // and the next 0.1 s completes it. The 20 s spent paused add nothing.
    jnitest::advance(1.9);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(store.boolForKey("scaleY"));
    jnitest::advance(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(JavaBridge, NativeGameStartsStepsStopsAndStartsAgain) {
    const std::string& data = jnitest::startGameOnce();
    auto runningScene = [] {
        return jnitest::callString(jnitest::kGameClass, "runningScene", "()Ljava/lang/String;");
    };
    // Needed beside startGameOnce, which starts the game a single time per process and could not
    // bring it back after the stop below.
    auto start = [](const std::string& dir) {
        JNIEnv* env = jnitest::env();
        jstring assets = engine::JniChannel::newString(env, JNI_TEST_ASSETS_DIR);
        jstring folder = engine::JniChannel::newString(env, dir);
        bool started = jnitest::callBoolean(jnitest::kGameClass, "start",
                                            "(Ljava/lang/String;Ljava/lang/String;Z)Z", assets,
                                            folder, JNI_TRUE);
        env->DeleteLocalRef(assets);
        env->DeleteLocalRef(folder);
        return started;
    };
    // The refused start must leave the running game alone, which the scene check after it
    // confirms.
    EXPECT_FALSE(start(data));          // already running
    EXPECT_EQ(runningScene(), "Node");  // the test's own screen

    jnitest::callVoid(jnitest::kGameClass, "stop", "()V");
    EXPECT_EQ(runningScene(), "");
    std::uint64_t frames = frameNow();
    jnitest::advance(1.0);  // nothing runs while stopped
    EXPECT_EQ(frameNow(), frames);

    // The game has to be running again at the end, for the tests that follow as well, since
    // startGameOnce will not restart it.
    ASSERT_TRUE(start(data));
    jnitest::advance(kFrame);
    EXPECT_EQ(runningScene(), "Policy");
    jnitest::advance(1.0);
    // The count started again from zero: one frame for kFrame and 30 for the full second at 1/30 s
    // make 31.
    EXPECT_EQ(frameNow(), 31u);
}

}  // namespace
