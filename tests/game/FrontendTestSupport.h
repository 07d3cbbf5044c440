// Helpers for the title screen, level map and level-complete popup tests: taps at nodes, the
// screen class of a scene, and which level a started scene is.
#pragma once

#include <string>
#include <vector>

#include "app/LevelRegistry.h"
#include "app/StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Device.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/studio/Timeline.h"
#include "game/ShellTestFixture.h"

class FrontendWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        scenes_.clear();
        opened_.clear();
        engine::Director& director = engine::Director::instance();
        sceneHandle_ =
            director.addSceneObserver([this](engine::Scene* s) { scenes_.push_back(s); });
        urlHandle_ = engine::Device::instance().addURLObserver(
            [this](const std::string& url) { opened_.push_back(url); });
        effects_.clear();
        audioHandle_ = engine::AudioEngine::instance().addObserver([this](const auto& event) {
            if (event.kind == engine::AudioEventKind::effect)
                effects_.push_back(event.path);
        });
    }
    void TearDown() override {
        engine::AudioEngine::instance().removeObserver(audioHandle_);
        engine::Device::instance().removeURLObserver(urlHandle_);
        engine::Director::instance().removeSceneObserver(sceneHandle_);
        GameWorld::TearDown();
    }

    // The screen layer of the running scene (its first child).
    template <class Screen>
    Screen* runningScreen() {
        engine::Scene* scene = engine::Director::instance().runningScene();
        return scene && !scene->children().empty()
                   ? dynamic_cast<Screen*>(scene->children().front())
                   : nullptr;
    }

    // The middle of `node`'s bounding box, in design coordinates.
    static engine::Vec2 centreOf(engine::Node* node) {
        engine::Rect box = node->boundingBox();
        engine::Vec2 middle{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
        return node->parent() ? node->parent()->convertToWorldSpace(middle) : middle;
    }

    // The level a scene plays: its registered class's number; 0 for none.
    static int levelOf(engine::Scene* scene) {
        if (!scene || scene->children().empty())
            return 0;
        std::string name = screenClass(scene);
        for (int n = 1; n <= 10; ++n)
            if (const LevelEntry* entry = findLevel(n); entry && name == entry->className)
                return n;
        return 0;
    }

    // How often the effect `path` (as the game names it) was played.
    int timesPlayed(const std::string& path) const {
        int count = 0;
        for (const std::string& played : effects_)
            count += played == path;
        return count;
    }

    // The scenes asked to run since SetUp, oldest first.
    std::vector<engine::Scene*> scenes_;
    std::vector<std::string> opened_;

private:
    std::size_t sceneHandle_ = 0;
    std::size_t urlHandle_ = 0;
    std::size_t audioHandle_ = 0;
    std::vector<std::string> effects_;
};
