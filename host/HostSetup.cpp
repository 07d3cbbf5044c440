// Desktop set-up of the engine's folders, audio and drawing target.
#include "host/HostSetup.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace host {

namespace fs = std::filesystem;

// Works out the asset and data folders, readies the engine's drawing and sound, and takes them
// down again. setUpHost fills HostEnvironment in order: the folders, then a window with its
// renderer and mixer, or an offscreen renderer, which the director is given last as its frame
// drawer. The director gets a plain pointer, so the environment must live until tearDownHost has
// cleared it.
std::string defaultAssetRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An executable at /opt/t/bin/game gives /opt/t/assets; if that folder is missing, the
        // answer falls back to "assets" under the working directory.
        fs::path candidate = exe.parent_path().parent_path() / "assets";
        if (fs::is_directory(candidate, ec))
            return candidate.string();
    }
    return "assets";
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset, otherwise the folder would end up relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "tamberlune").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local/share/tamberlune").string();
    return "tamberlune-data";
}

std::string dataFolderOf(const Options& options) {
    return options.dataDir.empty() ? defaultDataDir() : options.dataDir;
}

bool setUpHost(const Options& options, bool headless, HostEnvironment& env, std::string& error) {
    env.assetRoot = options.assets.empty() ? defaultAssetRoot() : options.assets;
    env.dataDir = dataFolderOf(options);
    std::error_code ec;
    // Absolute, because the game finds its own writes (a photo) by full path.
    env.dataDir = fs::absolute(env.dataDir, ec).lexically_normal().string();
    fs::create_directories(env.dataDir, ec);
    if (ec) {
        error = "cannot create the data folder '" + env.dataDir + "': " + ec.message();
        return false;
    }
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(env.assetRoot);
    files.setWritablePath(env.dataDir);

    engine::Size size{static_cast<float>(options.windowWidth),
                      static_cast<float>(options.windowHeight)};
    if (!headless) {
        env.window = engine::Window::create("Tamberlune", size);
        if (env.window)
            env.renderer = engine::Renderer::createWindowed(env.window->sdlWindow());
        if (!env.renderer) {
            error = "cannot open a window";
            env.window.reset();
            return false;
        }
        // A missing mixer is no failure: set-up goes on without this backend and realSound stays
        // false.
        if (auto mixer = engine::MixerBackend::create()) {
            engine::AudioEngine::instance().setBackend(std::move(mixer));
            env.realSound = true;
        }
    } else {
        engine::Director::instance().displayView()->setFrameSize(size);
        env.renderer = engine::Renderer::createOffscreen(size);
        if (!env.renderer) {
            error = "cannot make an offscreen drawing surface";
            return false;
        }
    }
    engine::Director::instance().setFrameDrawer(env.renderer.get());
    return true;
}

void tearDownHost(HostEnvironment& env) {
    engine::Director& director = engine::Director::instance();
    director.reset();
    // The director lets go of the renderer before it is destroyed, and the renderer goes before
    // the window whose SDL window it was made from; SDL itself shuts down last.
    director.setFrameDrawer(nullptr);
    engine::AudioEngine::instance().reset();
    env.renderer.reset();
    env.window.reset();
    SDL_Quit();
}

}  // namespace host
