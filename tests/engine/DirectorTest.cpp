// The director's frame loop: scene replacement, the fade's timing and lifecycle order, stopping
// and restarting the loop, and tasks posted from other threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

// Records every lifecycle hook it receives.
class ProbeScene : public Scene {
public:
    static ProbeScene* create(std::vector<std::string>* log, std::string name) {
        auto* scene = createNode<ProbeScene>();
        scene->log_ = log;
        scene->name_ = std::move(name);
        return scene;
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log_->push_back(name_ + ".leaving");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + ".exit");
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// Counts what the director tells the application of the app's background and foreground, and
// stops and restarts the loop there as a game does.
class ProbeApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::instance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::instance().startAnimation();
    }
    int backgrounds = 0, foregrounds = 0;
};

class DirectorTest : public ::testing::Test {
protected:
    void TearDown() override { Director::instance().reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::instance().mainLoop(kFrame);
    }
    Director& director = Director::instance();
    std::vector<std::string> log;
};

}  // namespace

TEST_F(DirectorTest, FirstSceneEntersAtTheNextFrame) {
    director.runWithScene(ProbeScene::create(&log, "a"));
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.entered"}));
}

TEST_F(DirectorTest, FadeRunsHalfOutHalfInAndFinishesAfterItsDuration) {
    director.runWithScene(ProbeScene::create(&log, "a"));
    frames(1);
    log.clear();
    ProbeScene* b = ProbeScene::create(&log, "b");
    director.replaceScene(b, 0.5f);
    EXPECT_EQ(director.targetScene(), b);  // named as soon as it is asked for
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.leaving", "b.enter"}));
    EXPECT_TRUE(director.isInTransition());
    EXPECT_FALSE(director.eventDispatcher().isEnabled());
    EXPECT_NE(director.sceneOnScreen(), b);
    frames(8);  // 8/30 s into the fade: past its middle
    EXPECT_EQ(director.sceneOnScreen(), b);
    EXPECT_GT(director.fadeOverlay(), 0.9f);
    frames(6);  // 14/30 s
    EXPECT_TRUE(director.isInTransition());
    frames(1);  // 15/30 s = 0.5 s
    EXPECT_FALSE(director.isInTransition());
    EXPECT_TRUE(director.eventDispatcher().isEnabled());
    EXPECT_EQ(log, (std::vector<std::string>{"a.leaving", "b.enter", "a.exit", "b.entered"}));
}

// Counts the frames it is asked to draw.
class CountingDrawer : public FrameDrawer {
public:
    void drawFrame(Director&) override { ++drawn; }
    int drawn = 0;
};

TEST_F(DirectorTest, AnUndrawnFrameStillRunsItsTimeAndTimers) {
    CountingDrawer drawer;
    director.setFrameDrawer(&drawer);
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 2 * static_cast<float>(kFrame), "twice");
    director.mainLoop(kFrame, false);
    director.mainLoop(kFrame, false);
    director.mainLoop(kFrame, false);
    director.mainLoop(kFrame);
    director.setFrameDrawer(nullptr);
    EXPECT_EQ(drawer.drawn, 1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(director.frameCount(), 4u);
    EXPECT_NEAR(director.totalTime(), 4 * kFrame, 1e-9);
}

TEST_F(DirectorTest, StoppedLoopFreezesTimeAndTimersUntilRestarted) {
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    frames(1);
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 1.0f, "once");
    frames(15);
    director.stopAnimation();
    double before = director.totalTime();
    frames(100);
    EXPECT_EQ(director.totalTime(), before);
    EXPECT_EQ(fired, 0);
    director.startAnimation();
    frames(14);
    EXPECT_EQ(fired, 0);
    frames(1);  // the 30th running frame after scheduling: exactly 1 s
    EXPECT_EQ(fired, 1);
}

TEST_F(DirectorTest, PostedTasksRunOnTheMainThreadInTheNextFrame) {
    std::thread::id ranOn;
    std::thread worker([&] { director.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    director.stopAnimation();  // posted work still runs while the loop is stopped
    frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DirectorTest, ReplacingDuringAFadeCutsItShort) {
    director.runWithScene(ProbeScene::create(&log, "a"));
    frames(1);
    director.replaceScene(ProbeScene::create(&log, "b"), 0.5f);
    frames(2);
    director.replaceScene(ProbeScene::create(&log, "c"), 0.5f);
    frames(1);
    EXPECT_EQ(log.back(), "c.enter");
    frames(15);
    EXPECT_EQ(log.back(), "c.entered");
    EXPECT_FALSE(director.isInTransition());
}

// A scene that is replaced stops everything its tree started as soon as the replacement is asked
// for, also what it starts afterwards in the same handler, and the loops it left sounding; the
// new scene runs as usual.
TEST_F(DirectorTest, AReplacedSceneStopsItsWholeTreeAndItsLoopsAtOnce) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("director-leave-" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "loop.wav") << "RIFF";  // the recording backend never decodes it
    FileUtils& files = FileUtils::instance();
    std::string savedRoot = files.assetRoot();
    files.setAssetRoot(root.string());
    AudioEngine& audio = AudioEngine::instance();
    audio.reset();

    Scene* a = Scene::create();
    Node* deep = Node::create();  // a chain on a node other than the scene's first child
    Node* holder = Node::create();
    holder->addChild(deep);
    a->addChild(holder);
    director.runWithScene(a);
    frames(1);
    std::vector<std::string> fired;
    auto later = [&](Node* on, float delay, std::string what) {
        on->runAction(Sequence::create(
            {Wait::create(delay), CallFunc::create([&fired, what] { fired.push_back(what); })}));
    };
    later(deep, 0.2f, "deep chain");
    later(a, 0.3f, "scene chain");
    holder->scheduleOnce([&](float) { fired.push_back("timer"); }, 0.2f, "t");
    unsigned loop = audio.playEffect("loop.wav", true);
    unsigned oneShot = audio.playEffect("loop.wav", false);
    ASSERT_TRUE(audio.isEffectPlaying(loop));

    Scene* b = Scene::create();
    director.replaceScene(b, 0.5f);
    EXPECT_FALSE(audio.isEffectPlaying(loop));
    // The rest of the handler that asked for the change starts a chain and a loop of its own.
    deep->runAction(CallFunc::create([&] { fired.push_back("after the request"); }));
    unsigned lateLoop = audio.playEffect("loop.wav", true);
    later(b, 0.1f, "new scene");
    frames(30);

    EXPECT_EQ(fired, (std::vector<std::string>{"new scene"}));
    EXPECT_FALSE(audio.isEffectPlaying(lateLoop));
    auto& calls = dynamic_cast<RecordingBackend&>(audio.backend()).calls();
    for (const auto& call : calls)
        EXPECT_FALSE(call.what == RecordingBackend::What::stopEffect && call.id == oneShot);
    // A loop the new screen starts is its own.
    unsigned newLoop = audio.playEffect("loop.wav", true);
    frames(2);
    EXPECT_TRUE(audio.isEffectPlaying(newLoop));

    audio.reset();
    files.setAssetRoot(savedRoot);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(DirectorTest, BackgroundStopsEveryFrameAndTheForegroundGoesOnWhereItStopped) {
    ProbeApplication app;
    std::vector<bool> changes;
    std::size_t observer = director.addLifecycleObserver([&](bool bg) { changes.push_back(bg); });
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    frames(1);
    int fired = 0;
    scene->runAction(Sequence::create({Wait::create(2), CallFunc::create([&] { ++fired; })}));
    frames(30);  // 1 s of the 2
    double before = director.totalTime();
    std::uint64_t framesBefore = director.frameCount();

    director.enterBackground();
    director.enterBackground();  // already there: nothing more
    bool posted = false;
    std::thread worker([&] { director.post([&] { posted = true; }); });
    worker.join();
    frames(600);  // 20 s of the host calling in
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(posted) << "posted work waits for the foreground";
    EXPECT_EQ(director.totalTime(), before);
    EXPECT_EQ(director.frameCount(), framesBefore);

    director.enterForeground();
    director.enterForeground();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    frames(1);
    EXPECT_TRUE(posted) << "answered in the first frame back";
    frames(28);
    EXPECT_EQ(fired, 0);
    frames(1);  // 2 s of running frames since the chain began
    EXPECT_EQ(fired, 1);
    director.removeLifecycleObserver(observer);
}
