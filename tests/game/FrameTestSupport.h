// A headless world for the level frame and level tests: sound effects on, every effect and
// every scene change recorded, taps and drags at nodes, a probe level that counts what the frame
// hands to the level, and photo captures drawn offscreen.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ScreenFactory.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/ShellTestFixture.h"
#include "levels/frame/LevelFrame.h"

// A level with nothing of its own: the frame on the stage of "GamePlayScene1.csb".
class ProbeLevel : public LevelScene {
public:
    static ProbeLevel* create(LevelFrameConfig config, engine::PhysicsWorld* world) {
        return createScreen<ProbeLevel>(std::move(config), world);
    }
    static engine::Scene* createScene(LevelFrameConfig config) {
        engine::Scene* scene = engine::Scene::createWithPhysics();
        return sceneHolding(scene, create(std::move(config), scene->physicsWorld()));
    }
    // The probe's values: level 1's stage and pupil, no capture.
    static LevelFrameConfig values() {
        LevelFrameConfig config;
        config.levelNumber = 4;
        config.nextLevel = 5;
        config.sceneFile = "GamePlayScene1.csb";
        config.centreSceneRoot = true;
        config.pupilPath = "girlRedDress/mainBone/headBone/lenzBone/lenz";
        config.eyeRange = 3;
        return config;
    }

    bool init(LevelFrameConfig config, engine::PhysicsWorld* world) {
        return setUpLevelFrame(config, world);
    }
    void onEnter() override {
        enterLevelFrame();
        LevelScene::onEnter();
    }

    int began = 0, moved = 0, ended = 0;
    bool itemsShown = true;

protected:
    bool levelTouchBegan(engine::Vec2) override {
        ++began;
        return true;
    }
    void levelTouchMoved(engine::Vec2) override { ++moved; }
    void levelTouchEnded(engine::Vec2) override { ++ended; }
    void showItemButtons(bool shown) override { itemsShown = shown; }
};

class LevelWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        store().setBool("soundState", true);
        store().setBool("effectState", true);
        engine::Director& director = engine::Director::instance();
        sceneHandle_ =
            director.addSceneObserver([this](engine::Scene* s) { scenes_.push_back(s); });
        audioHandle_ = engine::AudioEngine::instance().addObserver([this](const auto& event) {
            if (event.kind == engine::AudioEventKind::effect)
                effects_.push_back(event.path);
            if (event.kind == engine::AudioEventKind::stopAllEffects)
                effects_.push_back(kStopAll);
        });
    }
    void TearDown() override {
        engine::AudioEngine::instance().removeObserver(audioHandle_);
        engine::Director::instance().removeSceneObserver(sceneHandle_);
        GameWorld::TearDown();
    }

    // Runs `scene` as the first scene and answers its layer.
    template <class Level>
    Level* start(engine::Scene* scene) {
        runFirstScene(scene);
        return layerOf<Level>(engine::Director::instance().runningScene());
    }
    template <class Level>
    static Level* layerOf(engine::Scene* scene) {
        return scene && !scene->children().empty() ? dynamic_cast<Level*>(scene->children().front())
                                                   : nullptr;
    }

    // The middle of `node`'s bounding box in its parent's space: the point the level's own hit
    // tests take as a layer point.
    static engine::Vec2 boxCentre(const engine::Node* node) {
        engine::Rect box = node->boundingBox();
        return {box.midX(), box.midY()};
    }

    int timesPlayed(const std::string& path) const {
        int count = 0;
        for (const std::string& played : effects_)
            count += played == path;
        return count;
    }
    bool played(const std::string& path) const { return timesPlayed(path) > 0; }
    // The effects asked for since the last forgetEffects(), with kStopAll for each stop of all.
    const std::vector<std::string>& effects() const { return effects_; }
    void forgetEffects() { effects_.clear(); }
    int timesSent(const std::string& name) const {
        int count = 0;
        for (const std::string& n : sentNames())
            count += n == name;
        return count;
    }

    static constexpr const char* kStopAll = "<stop all>";
    std::vector<engine::Scene*> scenes_;

private:
    std::size_t sceneHandle_ = 0;
    std::size_t audioHandle_ = 0;
    std::vector<std::string> effects_;
};

// `World` with its frames drawn offscreen, so a photo capture really writes, into a writable
// folder of its own under the temporary directory.
template <class World>
class WithPhotoCapture : public World {
protected:
    void SetUp() override {
        World::SetUp();
        folder_ =
            std::filesystem::temp_directory_path() / ("photo-capture-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        engine::FileUtils::instance().setWritablePath(folder_.string());
        renderer_ = engine::Renderer::createOffscreen({960, 640});
        ASSERT_NE(renderer_, nullptr);
        engine::Director::instance().setFrameDrawer(renderer_.get());
    }
    void TearDown() override {
        engine::Director::instance().setFrameDrawer(nullptr);
        renderer_.reset();
        engine::FileUtils::instance().setWritablePath("");
        World::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Frames, each waiting for the captures it started, until `done` holds (at most `limit`);
    // with no `done`, all `limit` frames.
    void frameUntilWritten(const std::function<bool()>& done = {}, int limit = 10) {
        for (int i = 0; i < limit && !(done && done()); ++i) {
            this->frames(1);
            renderer_->waitForCaptures();
        }
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::Renderer> renderer_;
};
