// The game's application object: what the game does when the app has launched, goes to the
// background and comes back.
#pragma once

#include "engine/core/Application.h"

class GameApplication : public engine::Application {
public:
    // 8-bit red, green, blue and alpha; 24-bit depth; 8-bit stencil.
    void initSurfaceAttributes() override;
    // Frame interval 1/30 s, the 960 x 640 design area stretched to the whole window, the
    // search paths, then the start scene with no transition. Always succeeds.
    bool applicationDidFinishLaunching() override;
    // Freezes the frame loop (actions, timers, game time); music is left alone.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop where it stopped.
    void applicationWillEnterForeground() override;
};
