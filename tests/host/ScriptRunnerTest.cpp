// Running play scripts on a small test screen: touches, time, keys, replies, screenshots and
// every expectation, including a failing one that names its line and what it found.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaChannel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "host/ScriptRunner.h"

using namespace engine;

namespace {

// A screen with a button that, when tapped, plays a sound, sends a message, opens a page and
// writes a key; a back key hides the button.
class TestScreen : public Layer {
public:
    // Builds the tree the scripts address: a panel holding the button, and a clock beside it. The
    // listeners turn touches and keys into effects that the expectations can look up afterwards.
    bool init() override {
        Layer::init();
        Node* panel = Node::create();
        panel->setName("panel");
        panel->setPosition(100, 100);
        addChild(panel);
        button_ = Node::create();
        // The name and the tag 7 given below both lead to this node: scripts reach it as "button"
        // and as "panel/#7".
        button_->setName("button");
        button_->setContentSize({100, 50});
        button_->setPosition(50, 50);  // world box: 150..250 x 150..200
        // One script expects this 200 and passes; another expects 17 and must report "opacity
        // 200", so a change here has to reach both.
        button_->setOpacity(200);
        panel->addChild(button_, 0, 7);

        auto* touch = TouchListener::create();
        // The bounding box is in the panel's coordinates, so the touch is converted to them first.
        // The button's centre, world (200, 175), becomes (100, 75) and lies in the box 50..150 x
        // 50..100. A touch at 10,10 falls outside, returns false and so leaves the tap count
        // alone.
        touch->onTouchBegan = [this](Touch* t) {
            Rect box = button_->boundingBox();
            return box.containsPoint(button_->parent()->convertToNodeSpace(t->location()));
        };
        // Where the touch ends is not checked. A drag that starts on the button and ends at 10,10
        // therefore counts as a second tap.
        touch->onTouchEnded = [this](Touch*) {
            ++taps;
            AudioEngine::instance().playEffect("click.wav", false, 1, 0, 1);
            JavaChannel::instance().callStaticStringMethod("C", "M", "(Ljava/lang/String;)V",
                                                           "{\"calling_method_name\":\"showAd\"}");
            Device::instance().openURL("market://search?q=pub:Pellacorn");
            // The running count is stored, not a flag, so a script can tell one tap from two.
            KeyValueStore::instance().setInt("taps", taps);
        };
        Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(touch, this);
        auto* keys = KeyboardListener::create();
        keys->onKeyReleased = [this](int code) {
            if (code == kKeyBack)
                button_->setVisible(false);
        };
        Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
        // A chain due 2 s after the screen is made: the clock goes away.
        Node* clock = Node::create();
        clock->setName("clock");
        addChild(clock);
        clock->runAction(Sequence::create({Wait::create(2), Hide::create()}));
        return true;
    }
    int taps = 0;
    Node* button_ = nullptr;
};

class TestGame : public host::ScriptGame {
public:
    void launch() override {
        Scene* scene = Scene::create();
        scene->addChild(createNode<TestScreen>());
        Director::instance().runWithScene(scene);
        launched = true;
    }
    // Going through launch() puts up the same screen for a level as for a plain start and sets
    // `launched` as well. Level 9 stands for one the game lacks: the screen is still made, and the
    // false result is what tells the runner to fail.
    bool startLevel(int n) override {
        level = n;
        launch();
        return n != 9;
    }
    void deliverReply(const std::string& json) override { replies.push_back(json); }
    bool launched = false;
    int level = 0;
    std::vector<std::string> replies;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    // Every test gets its own folder, asset root, store and renderer, because the engine objects
    // used here are shared by the whole process.
    void SetUp() override {
        // The process id and the test name keep the folders of test processes running side by side
        // apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("runner-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // A real sound file for the effect, so that it counts as played.
        std::ofstream((dir_ / "click.wav").string()) << "RIFF";
        FileUtils::instance().setAssetRoot(dir_.string());
        KeyValueStore::instance().open((dir_ / "store.sqlite").string());
        // Game time moves in steps of a thirtieth of a second, so "wait 0.5" stands for 15 frames.
        Director::instance().setAnimationInterval(1.0 / 30);
        renderer_ = Renderer::createOffscreen({960, 640});
        // The count outlives a test, and an error left from an earlier one would make "expect
        // clean" fail here.
        resetContentErrorCount();
    }
    // The scene is dropped while the renderer still exists, and the store is closed before the
    // folder that holds its file is removed. The asset root must move away as well, since it
    // points into that folder.
    void TearDown() override {
        Director::instance().reset();
        renderer_.reset();
        KeyValueStore::instance().close();
        FileUtils::instance().setAssetRoot("assets");
        std::filesystem::remove_all(dir_);
    }
    // Each call makes a new runner, but the game, the renderer and the Director carry over, so a
    // test can run a second script on the state the first one left. The parse check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    host::ScriptResult run(const std::string& text) {
        auto script = host::parsePlayScript(text);
        EXPECT_TRUE(script.ok());
        host::ScriptRunner runner(game_, renderer_.get());
        return runner.run(script);
    }
    std::filesystem::path dir_;
    std::unique_ptr<Renderer> renderer_;
    TestGame game_;
};

}  // namespace

TEST_F(ScriptRunnerTest, RunsEveryKindOfCommandAndExpectation) {
    std::string shot = (dir_ / "shot.png").string();
    // The order of the lines matters. "mark" starts a new stretch for the sound checks: click.wav
    // counts as played before it and as not played after it, while the stored count of 1 stays.
    // The tap at 10,10 misses the button and keeps the count at 1; the drag raises it to 2. The
    // back key comes near the end, since it hides the button that the touches need.
    auto result =
        run("seed 5\n"
            "wait 0.5\n"
            "expect scene TestScreen\n"
            "expect visible panel/#7\n"
            "expect opacity button 200\n"
            "expect absent nothing/here\n"
            "expect not-played click.wav\n"
            "tap button\n"
            "expect played click.wav\n"
            "expect sent showAd\n"
            "expect not-sent hideAd\n"
            "expect opened market://search?q=pub:Pellacorn\n"
            "expect stored taps 1\n"
            "mark\n"
            "expect not-played click.wav\n"
            "tap 10,10\n"
            "expect stored taps 1\n"
            "drag button to 10,10 moves 3\n"
            "expect stored taps 2\n"
            "reply {\"calling_method_name\":\"onCloseReturn\"}\n"
            "screenshot " +
            shot +
            "\n"
            "key back\n"
            "expect hidden button\n"
            "expect clean\n");
    EXPECT_EQ(result.status, 0) << result.failure;
    // The script has no level command, so the runner must have launched the game by itself.
    EXPECT_TRUE(game_.launched);
    ASSERT_EQ(game_.replies.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(ScriptRunnerTest, LevelCommandStartsThatLevelInsteadOfTheLaunch) {
    auto result = run("level 4\nexpect scene TestScreen\n");
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(game_.level, 4);
}

TEST_F(ScriptRunnerTest, ALevelTheGameDoesNotHaveFailsTheScript) {
    auto result = run("level 9\nexpect clean\n");
    EXPECT_EQ(result.status, 1);
    // startLevel() returned false, and the message has to give the number that the script asked
    // for.
    EXPECT_NE(result.failure.find("no level 9"), std::string::npos) << result.failure;
}

TEST_F(ScriptRunnerTest, AFailedExpectationNamesItsLineAndWhatItFound) {
    auto result = run("wait 0.1\n\n# comment\nexpect opacity button 17\nexpect clean\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.failure.find("line 4"), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find("expect opacity button 17"), std::string::npos);
    EXPECT_NE(result.failure.find("opacity 200"), std::string::npos) << result.failure;
}

TEST_F(ScriptRunnerTest, ContentErrorsMakeExpectCleanFail) {
    // This first run shows that the screen is clean by itself, so the failure of the second run
    // comes from the error reported in between. It also shows that a new runner does not clear the
    // count.
    auto result = run("wait 0.1\nexpect clean\n");
    ASSERT_EQ(result.status, 0);
    reportContentError("picture", "missing.png not found");
    result = run("expect clean\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.failure.find("1 content error"), std::string::npos) << result.failure;
}

TEST_F(ScriptRunnerTest, BackgroundStopsTheGameUntilTheForeground) {
    // The clock hides after 2 s of game time. One second passes, the 20 s in the background do not
    // count, and 0.9 s more makes 1.9, so it is still visible; another 0.2 s makes 2.1 and it is
    // gone. The repeated lines show that a second "background" needs no second "foreground", and
    // that an extra "foreground" does no harm.
    auto result =
        run("wait 1\n"
            "background\n"
            "background\n"
            "wait 20\n"
            "expect visible clock\n"
            "foreground\n"
            "foreground\n"
            "wait 0.9\n"
            "expect visible clock\n"
            "wait 0.2\n"
            "expect hidden clock\n");
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_FALSE(Director::instance().isInBackground());
}

TEST_F(ScriptRunnerTest, TouchesAndKeysInTheBackgroundFailTheScript) {
    for (const char* input : {"tap button", "drag button to 10,10", "key back"}) {
        auto result = run(std::string("background\n") + input + "\n");
        EXPECT_EQ(result.status, 1) << input;
        EXPECT_NE(result.failure.find("line 2"), std::string::npos) << result.failure;
        EXPECT_NE(result.failure.find("background"), std::string::npos) << result.failure;
        // The script failed while the game was in the background, and the Director is shared
        // between runs, so the next round has to be given the foreground back.
        Director::instance().enterForeground();
    }
}
