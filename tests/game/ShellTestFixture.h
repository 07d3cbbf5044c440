// A headless game world for the shell, toolkit, ads and bridge tests.
//
// Each test starts from a fresh director, a recording audio backend, the game's asset folder and
// search paths, an empty store in a temporary file, no bridge handlers, and a Java part that
// records every message and answers nothing. Time moves only through advance().
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "ads/NDKHelper.h"
#include "ads/NativeEntry.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/base/ContentError.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/TextureCache.h"
#include "engine/platform/JavaChannel.h"
#include "engine/scene/Scene.h"

class GameWorld : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;

    void SetUp() override {
        engine::Director& director = engine::Director::instance();
        director.reset();
        director.setAnimationInterval(kFrame);
        director.displayView()->setFrameSize({960, 640});
        director.displayView()->setDesignResolution({960, 640}, engine::ResolutionPolicy::ExactFit);
        engine::AudioEngine::instance().reset();
        engine::FileUtils& files = engine::FileUtils::instance();
        files.setAssetRoot(GAME_TEST_ASSETS_DIR);
        files.setSearchPaths({"Armatures", "misc", "scenes", "sounds", "starsPop"});
        engine::TextureCache::instance().removeAllTextures();
        engine::resetContentErrorCount();

        folder_ = std::filesystem::temp_directory_path() /
                  ("game-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial_));
        std::filesystem::create_directories(folder_);
        engine::KeyValueStore::instance().open((folder_ / "settings.sqlite").string());

        clearSelectors();
        engine::JavaChannel::instance().setImplementation(
            [this](const std::string&, const std::string&, const std::string&,
                   const std::string& argument) {
                sent_.push_back(argument);
                return true;
            });
        logHandle_ =
            engine::addLogObserver([this](std::string_view line) { logged_.emplace_back(line); });
    }

    void TearDown() override {
        engine::Director::instance().reset();
        clearSelectors();
        engine::removeLogObserver(logHandle_);
        engine::JavaChannel::instance().setImplementation({});
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Switches to a new, empty store file (screens write "touchState" when they are made).
    void openEmptyStore(const std::string& name) {
        engine::KeyValueStore::instance().open((folder_ / name).string());
    }

    static void clearSelectors() {
        while (!NDKHelper::selectors().empty())
            NDKHelper::RemoveAtIndex(0);
    }

    // Runs `scene` as the first scene and lets it enter.
    void runFirstScene(engine::Scene* scene) {
        engine::Director::instance().runWithScene(scene);
        frames(1);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            engine::Director::instance().mainLoop(kFrame);
    }
    // Advances whole frames of game time.
    void advance(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

    // A touch with finger 1 at `point` (design points), straight to the dispatcher.
    static void touch(engine::TouchPhase phase, engine::Vec2 point) {
        engine::Director::instance().eventDispatcher().dispatchTouch(phase, 1, point);
    }
    static void tap(engine::Vec2 point) {
        touch(engine::TouchPhase::Began, point);
        touch(engine::TouchPhase::Ended, point);
    }
    // The class name of a scene's screen layer (its first child), "" for none.
    static std::string screenClass(engine::Scene* scene) {
        if (!scene || scene->children().empty())
            return "";
        engine::Node* screen = scene->children().front();
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*screen).name(), nullptr, nullptr, &status);
        std::string result = status == 0 && name ? name : typeid(*screen).name();
        std::free(name);
        return result;
    }

    engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }
    engine::RecordingBackend& audio() {
        return static_cast<engine::RecordingBackend&>(engine::AudioEngine::instance().backend());
    }

    // The names of the messages sent to the Java part, oldest first.
    std::vector<std::string> sentNames() const {
        std::vector<std::string> names;
        for (const std::string& text : sent_) {
            json_t* root = json_loads(text.c_str(), 0, nullptr);
            json_t* name = root ? json_object_get(root, "calling_method_name") : nullptr;
            names.emplace_back(json_is_string(name) ? json_string_value(name) : "?");
            json_decref(root);
        }
        return names;
    }
    bool wasSent(const std::string& name) const {
        for (const std::string& n : sentNames())
            if (n == name)
                return true;
        return false;
    }
    bool wasLogged(const std::string& line) const {
        for (const std::string& l : logged_)
            if (l == line)
                return true;
        return false;
    }
    // Delivers a reply from the Java part through the native entry.
    static void reply(const std::string& json) {
        Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(json.c_str());
    }

    std::vector<std::string> sent_;
    std::vector<std::string> logged_;

private:
    static inline int serial_ = 0;
    std::filesystem::path folder_;
    std::size_t logHandle_ = 0;
};
