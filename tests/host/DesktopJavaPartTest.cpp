// The desktop stand-in of the Java part answers like a device: the banner height after a banner
// request, the interstitial closed later, and photos copied into the gallery under new names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ads/NDKHelper.h"
#include "ads/SendMessageWithParams.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/scene/Scene.h"
#include "host/DesktopJavaPart.h"

using namespace engine;

namespace {

// Gives each test its own folder, store, scene and settings. The settings start with a fixed
// banner height of 90 and a two-second interstitial; a test changes them before it builds its
// DesktopJavaPart from them, then sends messages and lets driver_ advance the time in which
// replies arrive.
class DesktopJavaPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("java-part-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        KeyValueStore::instance().open((dir_ / "store.sqlite").string());
        Director::instance().setAnimationInterval(1.0 / 30);
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        driver_.frames(1);
        settings_.writableFolder = dir_.string();
        settings_.galleryFolder = (dir_ / "gallery").string();
        settings_.bannerHeight = 90;
        settings_.interstitialSeconds = 2;
    }
    void TearDown() override {
        // The selectors were added with scene_, so they go before the director is reset; the store
        // is closed before the folder that holds its file is deleted.
        NDKHelper::RemoveSelectorsInGroup("test");
        Director::instance().reset();
        KeyValueStore::instance().close();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    Scene* scene_ = nullptr;
    HeadlessDriver driver_;
    host::DesktopJavaSettings settings_;
};

}  // namespace

TEST_F(DesktopJavaPartTest, AnswersABannerRequestWithItsHeightAndAnInterstitialWithItsClose) {
    host::DesktopJavaPart java(settings_);
    java.attach();
    int closes = 0;
    // The callback is empty, so the adData and scaleY checked below are not written by it.
    NDKHelper::AddSelector(
        "test", "returnFromBanner", [](Node*, const Value*) {}, scene_);
    NDKHelper::AddSelector(
        "test", "onCloseReturn", [&](Node*, const Value*) { ++closes; }, scene_);
    Value params;
    params.dict().set("bundleid", "loadADMob");
    SendMessageWithParams("loadAdMobBanner", &params);
    EXPECT_TRUE(java.bannerShown());
    driver_.advance(0.6);
    EXPECT_EQ(KeyValueStore::instance().intForKey("adData"), 90);
    EXPECT_TRUE(KeyValueStore::instance().boolForKey("scaleY"));
    EXPECT_FALSE(java.bannerShown());  // the reply's "hideAd" took the strip away

    SendMessageWithParams("loadAdMobInterstitial", &params);
    // 1.9 s stays short of the two-second interstitial and 0.2 s more makes 2.1 s, so the close
    // must come between the two checks, and just once.
    driver_.advance(1.9);
    EXPECT_EQ(closes, 0);
    driver_.advance(0.2);
    EXPECT_EQ(closes, 1);
}

TEST_F(DesktopJavaPartTest, AMeasuredBannerIsAskedForAtEachRequestAndDrawnAtThatHeight) {
    int pagePixels = 64;
    // Captured by reference, so setting pagePixels to 180 later changes what the next request
    // measures.
    settings_.measureBanner = [&] { return pagePixels; };
    host::DesktopJavaPart java(settings_);
    java.attach();
    NDKHelper::AddSelector(
        "test", "returnFromBanner", [](Node*, const Value*) {}, scene_);
    Value params;
    params.dict().set("bundleid", "loadADMob");
    EXPECT_EQ(java.bannerHeight(), 90);  // nothing measured yet
    SendMessageWithParams("loadAdMobBanner", &params);
    // Read before time is advanced: the measuring happens within the send, not with the later
    // reply.
    EXPECT_EQ(java.bannerHeight(), 64);
    driver_.advance(0.6);
    EXPECT_EQ(KeyValueStore::instance().intForKey("adData"), 64);
    pagePixels = 180;
    SendMessageWithParams("loadAdMobBanner", &params);
    driver_.advance(0.6);
    EXPECT_EQ(KeyValueStore::instance().intForKey("adData"), 180);
    EXPECT_EQ(java.bannerHeight(), 180);
}

TEST_F(DesktopJavaPartTest, SavesEachPhotoUnderANewNameAndNothingWithoutOne) {
    host::DesktopJavaPart java(settings_);
    java.attach();
    SendMessageWithParams("savePhoto", nullptr);
    EXPECT_TRUE(java.savedPhotos().empty());
    // The temporary stream closes at the end of the statement, so the picture is on disk, in the
    // writable folder of the settings, before the next message.
    std::ofstream((dir_ / "GalleryImageName.png").string()) << "picture";
    SendMessageWithParams("savePhoto", nullptr);
    SendMessageWithParams("savePhoto", nullptr);
    ASSERT_EQ(java.savedPhotos().size(), 2u);
    EXPECT_NE(java.savedPhotos()[0], java.savedPhotos()[1]);
    EXPECT_TRUE(std::filesystem::exists(java.savedPhotos()[1]));
}

TEST_F(DesktopJavaPartTest, InScriptModeItAnswersNothing) {
    settings_.answers = false;
    host::DesktopJavaPart java(settings_);
    java.attach();
    NDKHelper::AddSelector(
        "test", "returnFromBanner", [](Node*, const Value*) {}, scene_);
    SendMessageWithParams("loadAdMobBanner", nullptr);
    // One second is longer than the 0.6 s in which the other tests have their reply, so a missing
    // key means no answer and not a late one.
    driver_.advance(1);
    EXPECT_FALSE(KeyValueStore::instance().hasKey("adData"));
}
