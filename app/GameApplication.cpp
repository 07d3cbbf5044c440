// Start-up: display, frame rate, search paths and the first scene; background and foreground.
#include "app/GameApplication.h"

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/DisplayView.h"
#include "engine/io/FileUtils.h"
#include "frontend/Policy.h"

namespace {

// Prepares the engine's shared director for a fixed design area and hands it the first scene;
// after that it only stops and restarts the frame loop. At launch the director must have a display
// view before the design resolution can be set on it. The search paths are added before the first
// scene is created, so they already apply to what that scene loads while it is being built.
const engine::Size designResolutionSize{960, 640};
constexpr double kFrameInterval = 1.0 / 30;
const char* const kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop"};

}  // namespace

void GameApplication::initSurfaceAttributes() {
    engine::SurfaceAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    setSurfaceAttributes(attributes);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();
    // A display view that is already installed is kept, so a host can supply its own before
    // launch; the design resolution below applies to either.
    if (!director.displayView())
        director.setDisplayView(std::make_unique<engine::DisplayView>("thisGame"));
    director.setAnimationInterval(kFrameInterval);
    director.displayView()->setDesignResolution(designResolutionSize,
                                                engine::ResolutionPolicy::ExactFit);
    engine::FileUtils& files = engine::FileUtils::instance();
    for (const char* path : kSearchPaths)
        files.addSearchPath(path);
    director.runWithScene(Policy::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
}
