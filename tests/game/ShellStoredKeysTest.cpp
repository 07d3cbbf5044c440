// The stored keys: start values written at launch, in their order, and what survives a relaunch.
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/StoredKeys.h"
#include "frontend/Policy.h"
#include "game/ShellTestFixture.h"
#include "support/StoreFile.h"

namespace {

// Checks which keys a launch writes, in what order, and when they move from the open store to its
// file. The two lists below are the expected values: the start scene's 21 keys and the promotion's
// nine. Some tests call the writing functions directly, others run the whole application or the
// start scene alone. A value can be read from the store as soon as it is set but reaches the file
// later, so the disk tests read the file itself.
struct StartValue {
    std::string key;
    engine::Value value;
};

// The launch start values in the order the start scene writes them.
std::vector<StartValue> launchStartValues() {
    std::vector<StartValue> values = {{"scaleY", false},    {"adData", 0},
                                      {"totalCoins", 20},   {"currentLevel", 0},
                                      {"soundState", true}, {"effectState", true},
                                      {"touchState", true}, {"bannerAllowed", false}};
    // Only scene_0 starts true; scene_1 to scene_9 start false.
    for (int i = 0; i < 10; ++i)
        values.push_back({"scene_" + std::to_string(i), i == 0});
    values.push_back({"useCase", 2});
    values.push_back({"load", 5});
    values.push_back({"show", 1});
    return values;
}

// "NULL" is stored as ordinary text, so these keys exist and hold a four-letter string. The tests
// check this list's values but not its order.
const std::vector<StartValue> kPromotionStartValues = {{"rulesMetaResponce", "NULL"},
                                                       {"rulesExitMetaResponce", "NULL"},
                                                       {"exitImagePath", "NULL"},
                                                       {"adImagePath", "NULL"},
                                                       {"newImagePath", "NULL"},
                                                       {"laodingImages", true},
                                                       {"downloadAdImageComplete", false},
                                                       {"downloadExitImageComplete", false},
                                                       {"downloadThumbImageComplete", false}};

}  // namespace

using ShellStoredKeys = GameWorld;

TEST_F(ShellStoredKeys, LaunchWritesEveryStartValueInOrder) {
    std::vector<std::string> written;
    // The observer holds a reference to the local list, so it has to be removed before the test
    // returns.
    std::size_t handle = store().addWriteObserver(
        [&](const std::string& key, const engine::Value&) { written.push_back(key); });
    writeLaunchStartValues();
    store().removeWriteObserver(handle);

    std::vector<std::string> expectedOrder;
    for (const StartValue& start : launchStartValues()) {
        expectedOrder.push_back(start.key);
        EXPECT_EQ(store().valueForKey(start.key), start.value) << start.key;
    }
    // Comparing the whole lists also catches an extra, missing or repeated write, which the value
    // checks above would let through.
    EXPECT_EQ(written, expectedOrder);
}

TEST_F(ShellStoredKeys, PromotionStartValuesMarkNothingDownloaded) {
    writePromotionStartValues();
    for (const StartValue& start : kPromotionStartValues)
        EXPECT_EQ(store().valueForKey(start.key), start.value) << start.key;
}

TEST_F(ShellStoredKeys, EveryLaunchResetsTheSettingsButNotTheThreeRunFlags) {
    // What a previous run may have left: music off, a banner, other rules, and the three flags
    // that are never reset.
    store().setBool("soundState", false);
    store().setBool("touchState", false);
    store().setBool("scaleY", true);
    store().setInt("adData", 100);
    // This and the other settings changed here differ from their start values (3 against 2 here),
    // so a key the launch failed to reset would show up below.
    store().setInt("useCase", 3);
    store().setBool("scene_4", true);
    store().setBool("isOnLoading", true);
    store().setBool("isOnMain", true);
    store().setBool("isAdShowing", true);

    // The second pass launches over what the first one left in the same store, as a real relaunch
    // does.
    for (int launch = 0; launch < 2; ++launch) {
        GameApplication app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        frames(1);
        for (const StartValue& start : launchStartValues())
            EXPECT_EQ(store().valueForKey(start.key), start.value) << start.key;
        // These flags are in neither start list; they were set to true above and must still be
        // true after both launches.
        for (const char* flag : {"isOnLoading", "isOnMain", "isAdShowing"})
            EXPECT_TRUE(store().boolForKey(flag)) << flag;
        engine::Director::instance().reset();
    }
}

TEST_F(ShellStoredKeys, BothStartValueListsReachTheDiskTogetherBeforeTheSplashRuns) {
    const std::string file = store().path();
    std::vector<std::string> onDiskAtSplash;
    // Looks at the file at the moment the splash is announced, because a check after the run could
    // not tell whether the values were written before or after it.
    std::size_t handle = engine::Director::instance().addSceneObserver([&](engine::Scene* scene) {
        if (screenClass(scene) != "Splash")
            return;
        for (const auto& list : {launchStartValues(), kPromotionStartValues})
            for (const StartValue& start : list)
                if (testsupport::valueInStoreFile(file, start.key) != "(absent)")
                    onDiskAtSplash.push_back(start.key);
    });
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    frames(1);
    // Readable at once, but waiting for the splash's values to share one commit.
    EXPECT_TRUE(store().boolForKey("scene_0"));
    EXPECT_EQ(testsupport::valueInStoreFile(file, "scene_0"), "(absent)");

    advance(1.0);
    engine::Director::instance().removeSceneObserver(handle);
    // 21 launch keys and nine promotion keys make 30. A missing key lowers the count, and a second
    // splash would add to it.
    EXPECT_EQ(onDiskAtSplash.size(), launchStartValues().size() + kPromotionStartValues.size());
    EXPECT_EQ(testsupport::valueInStoreFile(file, "scene_0"), "1");
}

TEST_F(ShellStoredKeys, ARunEndedInTheStartSceneStillLeavesItsStartValuesOnDisk) {
    // The start scene runs without the application and is stopped after one frame, before the
    // splash can bring about the shared commit. Ending the run has to write the waiting values
    // instead.
    engine::Director::instance().runWithScene(Policy::createScene());
    frames(1);
    EXPECT_EQ(testsupport::valueInStoreFile(store().path(), "totalCoins"), "(absent)");
    engine::Director::instance().reset();  // as the host does when a run ends
    EXPECT_EQ(testsupport::valueInStoreFile(store().path(), "totalCoins"), "20");
}
