// The renderer: draws the director's scene into a window or an offscreen frame.
//
// A frame is the scene tree visited into one draw list (window pixels), then drawn batch by batch
// with the fade overlay on top: by SDL's accelerated renderer in a window that has one, by pixman
// everywhere else (offscreen, captures, windows without a GPU renderer, presented through the
// window surface). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Director.h"
#include "engine/render/PixmanCanvas.h"
#include "engine/render/SoftwarePicture.h"
#include "engine/scene/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class ScreenCapture;
class Texture;

// Called once a capture has been written (or has failed), on the main thread, from the
// director's frame.
using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;

class Renderer : public FrameDrawer {
public:
    // SDL's accelerated renderer for `window` (vsync off: the host paces frames); where there is
    // none, or SDL is asked for its software renderer (SDL_RENDER_DRIVER=software), pixman
    // drawing straight into the window surface, without SDL's texture step. Null (and a log
    // line) when neither can be made.
    static std::unique_ptr<Renderer> createWindowed(SDL_Window* window);
    // Pixman drawing into a frame of `pixels`. Null (and a log line) when the frame cannot be
    // made. Draws only frames that are captured (headless frames stay cheap).
    static std::unique_ptr<Renderer> createOffscreen(Size pixels);
    // Waits for captures still being written; their callbacks are then posted to the director.
    ~Renderer() override;

    // One frame: clear to black, the scene on screen, the fade overlay, present (window).
    // Offscreen, nothing is drawn unless a capture is waiting for this frame; then the frame's
    // draw list is built here and drawn by the capture worker on a target of its own.
    void drawFrame(Director& director) override;
    // Something the platform draws over the game in a window, after the frame is captured and
    // before it is shown (the desktop's stand-in of a banner ad, say). `draw` gets an SDL
    // renderer onto the window (a software one over the window surface when pixman draws) and
    // the output size in pixels. Not drawn offscreen, nor in captures.
    void setWindowOverlay(std::function<void(SDL_Renderer*, Size)> draw) {
        overlay_ = std::move(draw);
    }

    // Draws the current frame into the target without presenting (for screenshots).
    void renderNow(Director& director);
    // Called with every frame's draw list and fade overlay (0..1) once it is built, offscreen
    // too, where frames are then built every frame (a tool looking for the busiest frame).
    using FrameObserver = std::function<void(const DrawList& list, float fadeOverlay)>;
    void setFrameObserver(FrameObserver observer) { frameObserver_ = std::move(observer); }
    // The software copy of `texture` (made once, kept by the texture); null when it has no
    // pixels.
    std::shared_ptr<const SoftwarePicture> pictureFor(Texture* texture);

    // Captures the next drawn frame to the PNG file `path` (taken as given). In a window the
    // pixels are read back at the end of that frame; offscreen the frame is drawn on the worker.
    // The PNG is encoded on a worker thread into a temporary file renamed into place; `done`
    // then runs on the main thread through Director::post. A write that fails (missing
    // folder, no permission) calls back with false.
    void captureScreen(const std::string& path, CaptureCallback done);
    // Draws the current frame and writes it to `path` before returning (blocks while the PNG
    // is encoded). Returns false when the frame cannot be read or the file not written.
    bool saveScreenshot(Director& director, const std::string& path);
    // Blocks until every capture handed to the worker has been written.
    void waitForCaptures();

    // Copies the target's pixels as tightly packed RGBA rows (top row first) into `rgba`.
    // Returns false (leaving `rgba` empty) when SDL cannot read them.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

    bool isOffscreen() const { return window_ == nullptr; }
    // Whether frames are drawn by pixman (offscreen, or a window without an accelerated
    // renderer).
    bool drawsWithPixman() const { return renderer_ == nullptr; }
    // SDL's accelerated renderer of the window; null where pixman draws.
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // The drawing area in pixels.
    Size outputSize() const;
    // The frame's draw list as last built (kept between frames to reuse its memory).
    const DrawList& drawList() const { return list_; }

private:
    Renderer(SDL_Renderer* renderer, SDL_Window* window);
    // Visits the scene on screen into the draw list.
    void buildFrame(Director& director);
    void render(Director& director);
    SDL_Texture* sdlTextureFor(Texture* texture);
    // A software window: points the canvas at the window surface (made again after a resize).
    bool attachWindowSurface();
    void presentSoftwareWindow();

    SDL_Renderer* renderer_ = nullptr;         // accelerated window only
    SDL_Window* window_ = nullptr;             // not owned
    PixmanCanvas canvas_;                      // every frame pixman draws
    SDL_Surface* windowSurface_ = nullptr;     // not owned: SDL's, software window only
    SDL_Renderer* overlayRenderer_ = nullptr;  // over windowSurface_, for the overlay
    void* windowPixels_ = nullptr;             // the surface's pixels the canvas points at
    bool drawsBeside_ = false;  // the window surface's format is not pixman's: converted
    DrawList list_;
    FrameObserver frameObserver_;
    // Every texture with a copy on this renderer, so the copies can be dropped before SDL frees
    // them with the renderer.
    struct Upload {
        WeakRef<Texture> texture;
        SDL_Texture* copy = nullptr;
    };
    std::unordered_map<Texture*, Upload> uploaded_;
    std::unique_ptr<ScreenCapture> capture_;
    std::function<void(SDL_Renderer*, Size)> overlay_;
};

// Captures the screen the director draws to, for the game: a relative `name` is a file in the
// writable folder. The callback gets the full path. Without a renderer it calls back false at
// the next frame.
void captureScreen(const std::string& name, CaptureCallback done);

// Observers of every capture the game asks for through captureScreen (the trace records them);
// called on the main thread with the result, just before the game's own callback.
std::size_t addCaptureObserver(std::function<void(bool succeeded, const std::string& path)> fn);
void removeCaptureObserver(std::size_t handle);

}  // namespace engine
