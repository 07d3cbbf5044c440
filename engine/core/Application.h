// The application: what the host tells the game about its life (launched, background, foreground).
//
// The game derives from Application once; the host creates that one object, asks it for its
// drawing-surface attributes before the view exists, then reports the lifecycle to it.
#pragma once

namespace engine {

// Bits per channel and buffer depths the game asks for; the desktop host keeps them for its
// window (SDL's renderer draws 8-bit RGBA whatever is asked).
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24;
    int stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it exists.
    static Application* instance();

    virtual void initSurfaceAttributes() {}
    // The game's start-up; answers whether it succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background (Director::enterBackground calls it once per change).
    virtual void applicationDidEnterBackground() {}
    // The app is coming back (Director::enterForeground calls it once per change).
    virtual void applicationWillEnterForeground() {}

    static void setSurfaceAttributes(const SurfaceAttributes& attributes);
    static const SurfaceAttributes& surfaceAttributes();
};

}  // namespace engine
