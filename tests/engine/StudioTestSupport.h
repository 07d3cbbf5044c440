// What the scene-file tests share: the fixture folder as the asset root, pictures written once
// to a temporary folder on the search path, a running scene, and the content errors reported.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/studio/SceneFile.h"

namespace studio_test {

constexpr double kFrame = 1.0 / 30;

// Writes the pictures the fixtures name (BMP data under .png names; the loader goes by the
// content) and answers their folder.
inline const std::string& pictureFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/studiotest-XXXXXX";
        std::string dir = mkdtemp(pattern);
        struct Picture {
            const char* name;
            int w, h;
        };
        const Picture pictures[] = {{"rect.png", 20, 10},    {"hand.png", 16, 16},
                                    {"button.png", 100, 50}, {"buttonPressed.png", 80, 40},
                                    {"eye1.png", 6, 6},      {"eye2.png", 7, 7},
                                    {"dressA.png", 30, 40},  {"dressB.png", 31, 41}};
        for (const Picture& p : pictures) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 220, 255));
            IMG_SavePNG(s, (dir + "/" + p.name).c_str());
            SDL_FreeSurface(s);
        }
        return dir;
    }();
    return folder;
}

class StudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils& files = engine::FileUtils::instance();
        savedRoot_ = files.assetRoot();
        savedPaths_ = files.searchPaths();
        files.setAssetRoot(TEST_FIXTURES_DIR "/studio");
        files.setSearchPaths({pictureFolder()});
        engine::SceneFile::purgeCache();
        observer_ = engine::addContentErrorObserver(
            [this](const engine::ContentError& e) { errors.push_back(e); });
        scene = engine::Scene::create();
        director.runWithScene(scene);
        director.mainLoop(kFrame);
    }
    void TearDown() override {
        director.reset();
        engine::removeContentErrorObserver(observer_);
        engine::SceneFile::purgeCache();
        engine::TextureCache::instance().removeAllTextures();
        engine::FileUtils::instance().setAssetRoot(savedRoot_);
        engine::FileUtils::instance().setSearchPaths(savedPaths_);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            director.mainLoop(kFrame);
    }
    // The details of the content errors of `kind` reported so far.
    std::vector<std::string> errorsOf(const std::string& kind) const {
        std::vector<std::string> found;
        for (const engine::ContentError& e : errors) {
            if (e.kind == kind)
                found.push_back(e.detail);
        }
        return found;
    }

    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = nullptr;
    std::vector<engine::ContentError> errors;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::size_t observer_ = 0;
};

}  // namespace studio_test
