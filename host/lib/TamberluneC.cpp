// Starting, stepping and stopping the game inside the shared library.
#include "host/lib/TamberluneC.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerBackend.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "host/FrameLoop.h"

namespace {

namespace fs = std::filesystem;

// Holds the one game this library can run and moves it on frame by frame. tamberlune_start readies
// the folders, then drawing, then the application, and a non-null `game` marks the running state
// from then on. The director, audio, settings and file lookup are shared singletons, so stopping
// has to reset them as well as release `game`. Nothing here locks, which is why the calls must
// stay on one thread.
const engine::Size kSurfacePixels{960, 640};

// Members are destroyed from last to first: the application goes before the renderer, and the
// renderer before the window it was created from.
struct RunningGame {
    std::unique_ptr<engine::Window> window;  // null when headless
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<GameApplication> application;
};

std::unique_ptr<RunningGame> game;
std::string runningSceneName;

bool fail(const std::string& why) {
    engine::logLine("tamberlune_start: " + why);
    return false;
}

// Both folders are settled before any singleton is touched, so a refusal leaves nothing to tear
// down. The writable path must be set before the settings file opens, because that file's path is
// built from it.
bool setUpFolders(const char* assetsDir, const char* dataDir) {
    if (!assetsDir || !dataDir)
        return fail("the assets and data folders are needed");
    std::error_code ec;
    if (!fs::is_directory(assetsDir, ec))
        return fail(std::string("no assets folder '") + assetsDir + "'");
    fs::create_directories(dataDir, ec);
    if (ec)
        return fail(std::string("cannot create the data folder '") + dataDir +
                    "': " + ec.message());
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(assetsDir);
    files.setWritablePath(dataDir);
    engine::KeyValueStore::instance().open(files.writablePath() + "settings.sqlite");
    return true;
}

bool setUpDrawing(RunningGame& running, bool headless) {
    engine::Director& director = engine::Director::instance();
    if (headless) {
        director.displayView()->setFrameSize(kSurfacePixels);
        running.renderer = engine::Renderer::createOffscreen(kSurfacePixels);
        if (!running.renderer)
            return fail("cannot make an offscreen drawing surface");
    } else {
        running.window = engine::Window::create("Tamberlune", kSurfacePixels);
        // When no window opens the renderer stays null too, so the single test below covers both
        // failures.
        if (running.window)
            running.renderer = engine::Renderer::createWindowed(running.window->sdlWindow());
        if (!running.renderer)
            return fail("cannot open a window");
        // A missing mixer is no failure: the game then starts without this backend.
        if (auto mixer = engine::MixerBackend::create())
            engine::AudioEngine::instance().setBackend(std::move(mixer));
    }
    // The director gets a bare pointer while `game` keeps ownership, so tearDown() has to clear it
    // before the renderer goes.
    director.setFrameDrawer(running.renderer.get());
    return true;
}

// Ends the scenes while the renderer and window still exist, and releases those last. It also
// serves a start that failed halfway, when some members are still null.
void tearDown() {
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setFrameDrawer(nullptr);
    engine::AudioEngine::instance().reset();
    engine::KeyValueStore::instance().close();
    engine::FileUtils::instance().setSearchPaths({});
    game.reset();
}

std::string screenClassName(engine::Scene* scene) {
    return scene ? scene->screenClassName() : std::string();
}

}  // namespace

extern "C" {

int tamberlune_start(const char* assetsDir, const char* dataDir, int headless) {
    if (game) {
        fail("the game is already running");
        return 0;
    }
    if (!setUpFolders(assetsDir, dataDir))
        return 0;
    game = std::make_unique<RunningGame>();
    if (!setUpDrawing(*game, headless != 0)) {
        // Also empties `game`; otherwise the next start would be refused as already running.
        tearDown();
        return 0;
    }
    game->application = std::make_unique<GameApplication>();
    game->application->initSurfaceAttributes();
    game->application->applicationDidFinishLaunching();
    return 1;
}

void tamberlune_step(double seconds) {
    if (!game)
        return;
    engine::Director& director = engine::Director::instance();
    // Each call rounds on its own and carries nothing over. At 1/30 s a frame, 1 s gives 30
    // frames, but 0.01 s is 0.3 of a frame and gives none, however often it is repeated.
    long frames = std::lround(seconds / director.animationInterval());
    for (long i = 0; i < frames && !director.isEndRequested(); ++i) {
        if (game->window)
            game->window->pumpEvents();
        // Asked anew for each frame, so a change of state during one frame governs the next.
        if (director.isInBackground())
            host::passTimeInBackground(director.animationInterval());
        else
            host::stepHeadlessFrame();
    }
}

void tamberlune_pause(void) {
    if (game)
        engine::Director::instance().enterBackground();
}

void tamberlune_resume(void) {
    if (game)
        engine::Director::instance().enterForeground();
}

int tamberlune_is_paused(void) {
    return game && engine::Director::instance().isInBackground() ? 1 : 0;
}

double tamberlune_frame_interval(void) {
    return engine::Director::instance().animationInterval();
}

void tamberlune_stop(void) {
    if (game)
        tearDown();
}

const char* tamberlune_running_scene(void) {
    // Kept in a static string because the caller gets only a pointer to its characters.
    runningSceneName = game ? screenClassName(engine::Director::instance().runningScene()) : "";
    return runningSceneName.c_str();
}

}  // extern "C"
