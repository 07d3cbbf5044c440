// A game world for running the play scripts of tests/playthrough in the test's own process: the
// shell's GameWorld, an offscreen frame to draw into, and a writable folder of the test's own, so
// that the screenshots and photos of tests running side by side do not write over each other.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "game/ShellTestFixture.h"
#include "host/PlayScript.h"

class ScriptedGameWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        files_ = std::filesystem::temp_directory_path() /
                 ("scripted-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(files_);
        engine::FileUtils::instance().setWritablePath(files_.string());
        renderer_ = engine::Renderer::createOffscreen({960, 640});
        engine::Director::instance().setFrameDrawer(renderer_.get());
    }
    void TearDown() override {
        if (renderer_)
            renderer_->waitForCaptures();
        GameWorld::TearDown();
        engine::Director::instance().setFrameDrawer(nullptr);
        renderer_.reset();
        engine::FileUtils::instance().setWritablePath("");
        std::error_code ec;
        std::filesystem::remove_all(files_, ec);
    }

    // tests/playthrough/NAME.play, parsed (with its errors, when it cannot be read).
    static host::ParsedScript readScript(const std::string& name) {
        std::ifstream in(std::string(PLAYTHROUGH_DIR) + "/" + name + ".play");
        std::stringstream text;
        text << in.rdbuf();
        host::ParsedScript script = host::parsePlayScript(text.str());
        if (!in)
            script.errors.push_back("cannot read " + name + ".play");
        return script;
    }

    std::filesystem::path files_;
    std::unique_ptr<engine::Renderer> renderer_;
};
