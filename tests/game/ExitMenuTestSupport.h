// Shared by the exit dialog and cross-promotion panel tests: a plain host screen to put the
// overlay on, a folder for the pictures the promotion downloads would have left, keys written
// as if those downloads had run, and the loopback promotion server.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/Promotion.h"
#include "app/StoredKeys.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/net/WebClient.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/FrontendTestSupport.h"
#include "support/PromoServer.h"

class PromotionOverlayWorld : public FrontendWorld {
protected:
    void SetUp() override {
        FrontendWorld::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "overlay-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        pictures_ = pattern;
        writeLaunchStartValues();
        writePromotionStartValues();
        // The promotion downloader asks for nothing: the exit picture and the promotion count
        // as downloaded unless a test says otherwise.
        store().setBool(storedKey::downloadExitImageComplete, false);
        store().setBool(storedKey::downloadAdImageComplete, true);

        engine::Scene* scene = engine::Scene::create();
        host = engine::Layer::create();
        scene->addChild(host);
        runFirstScene(scene);
    }

    void TearDown() override {
        engine::WebClient::destroyInstance();
        Promotion::setServerAddress("");
        server.stop();
        FrontendWorld::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(pictures_, ec);
    }

    // Starts the loopback promotion server and makes it the game's.
    void startServer(const std::string& mode = "normal") {
        ASSERT_TRUE(server.start(mode)) << server.error();
        Promotion::setServerAddress(server.url());
    }

    // Writes a w x h picture into the pictures folder and answers its full path.
    std::string writePicture(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 200);
        std::string path = (pictures_ / name).string();
        EXPECT_TRUE(engine::writePng(path, rgba.data(), w, h, w * 4));
        return path;
    }

    // Runs frames until `done`, for at most a few seconds of real time.
    static bool runUntil(const std::function<bool()>& done) {
        return testsupport::runFramesUntil(done, 8);
    }

    static void key(int code) {
        engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
        events.dispatchKey(code, true);
        events.dispatchKey(code, false);
    }
    static void back() { key(engine::kKeyBack); }

    bool sceneTouch() { return store().boolForKey(storedKey::touchState, true); }
    // Whether `node` can be touched at all: its box on screen overlaps the design area.
    static bool withinReach(engine::Node* node) {
        engine::Vec2 middle = centreOf(node);
        return middle.x >= 0 && middle.x <= 960 && middle.y >= 0 && middle.y <= 640;
    }

    engine::Layer* host = nullptr;
    testsupport::PromoServer server;

private:
    std::filesystem::path pictures_;
};
