// Drawing a frame: visiting the scene into the draw list and handing it to SDL.
#include "engine/render/Renderer.h"

#include "engine/base/ObserverList.h"

#include <SDL.h>

#include <cstddef>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Texture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SubmitFrame.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// SDL_GetHint also looks at the environment variable of the same name, so
// SDL_RENDER_DRIVER=software counts as asking. With neither set it returns null, which reads as
// not asked.
bool softwareAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && SDL_strcasecmp(driver, "software") == 0;
}
}  // namespace

std::unique_ptr<Renderer> Renderer::createWindowed(SDL_Window* window) {
    if (!window) {
        logLine("renderer: no window to draw into");
        return nullptr;
    }
    // When software is asked for, the accelerated attempt is skipped altogether. When the attempt
    // fails, control falls through to the same window surface path below.
    if (!softwareAsked()) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
            SDL_RenderSetVSync(renderer, 0);
            return std::unique_ptr<Renderer>(new Renderer(renderer, window));
        }
        logFormat("renderer: no accelerated renderer (%s); drawing in software", SDL_GetError());
    }
    // SDL would otherwise show the window surface through a GL texture of its own, which on a
    // machine without a GPU costs more than drawing the frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::unique_ptr<Renderer> result(new Renderer(nullptr, window));
    // Attached at once rather than at the first frame: the canvas has its size from here on, so
    // outputSize() answers before anything is drawn, and a window without a usable surface is
    // refused here.
    if (!result->attachWindowSurface())
        return nullptr;
    return result;
}

std::unique_ptr<Renderer> Renderer::createOffscreen(Size pixels) {
    // The casts cut fractions off, so a width of 0.9 becomes 0 and is refused as empty.
    int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    if (w <= 0 || h <= 0) {
        logFormat("renderer: offscreen size %d x %d is empty", w, h);
        return nullptr;
    }
    // With neither a renderer nor a window, isOffscreen() and drawsWithPixman() both hold for the
    // rest of this object's life.
    std::unique_ptr<Renderer> result(new Renderer(nullptr, nullptr));
    if (!result->canvas_.useOwnPixels(w, h)) {
        logFormat("renderer: cannot make a %d x %d frame", w, h);
        return nullptr;
    }
    return result;
}

Renderer::Renderer(SDL_Renderer* renderer, SDL_Window* window)
    : renderer_(renderer), window_(window), capture_(std::make_unique<ScreenCapture>()) {}

Renderer::~Renderer() {
    // The capture object goes first: it is handed this renderer when a frame is built or drawn, so
    // nothing it might still reach may be gone before it.
    capture_.reset();
    Director& director = Director::instance();
    // Another drawer may have been installed since; only our own registration is taken back.
    if (director.frameDrawer() == this)
        director.setFrameDrawer(nullptr);
    // SDL frees a renderer's textures with it; the engine textures must not keep them.
    for (auto& [texture, upload] : uploaded_)
        if (Texture* t = upload.texture.get())
            t->forgetRenderer();
    if (overlayRenderer_)
        SDL_DestroyRenderer(overlayRenderer_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
}

// Runs before each software frame in a window. While the surface, its pixel address and its size
// are unchanged it returns early, keeping the canvas and the overlay renderer; otherwise both are
// set up anew.
bool Renderer::attachWindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        logFormat("renderer: cannot draw into the window: %s", SDL_GetError());
        return false;
    }
    // SDL makes the surface again after a resize, possibly at the same address.
    if (surface == windowSurface_ && canvas_.ready() && surface->pixels == windowPixels_ &&
        surface->w == canvas_.width() && surface->h == canvas_.height())
        return true;
    if (overlayRenderer_)
        SDL_DestroyRenderer(overlayRenderer_);
    // The overlay renderer draws on one particular surface. Null here makes presentSoftwareWindow
    // create another on the new surface the next time there is an overlay.
    overlayRenderer_ = nullptr;
    windowSurface_ = surface;
    Uint32 format = surface->format->format;
    // The usual X11 and Wayland surfaces are pixman's own formats: drawn in place. Any other
    // is drawn beside and converted by SDL when shown.
    bool inPlace = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    bool made = inPlace
                    ? canvas_.useOutsidePixels(surface->pixels, surface->w, surface->h,
                                               surface->pitch, format == SDL_PIXELFORMAT_ARGB8888)
                    : canvas_.useOwnPixels(surface->w, surface->h);
    if (!made) {
        logFormat("renderer: cannot draw into the %d x %d window surface", surface->w, surface->h);
        // Forgetting the surface makes the comparison above fail next time, so a later frame tries
        // again instead of taking the half-made state for a finished one.
        windowSurface_ = nullptr;
        return false;
    }
    drawsBeside_ = !inPlace;
    windowPixels_ = surface->pixels;
    return true;
}

Size Renderer::outputSize() const {
    if (renderer_) {
        // The zeros stay when SDL cannot answer, giving an empty size.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    return {static_cast<float>(canvas_.width()), static_cast<float>(canvas_.height())};
}

void Renderer::drawFrame(Director& director) {
    // Read once, before the frame is built: when nothing is waiting here, a capture requested
    // while this frame is being built waits for a later one.
    bool capturing = capture_->hasPending();
    if (isOffscreen()) {
        if (!capturing && !frameObserver_)
            return;
        // A full software frame can take longer than a frame; the capture worker draws this
        // frame's list on a target of its own instead.
        buildFrame(director);
        if (capturing)
            capture_->frameBuilt(list_, director.fadeOverlay(), outputSize(), *this);
        return;
    }
    // The surface must be current before the canvas draws, as a resize may have replaced it. On
    // failure the whole frame is skipped, and a waiting capture stays pending because capture_ is
    // not told of any frame.
    if (drawsWithPixman() && !attachWindowSurface())
        return;
    render(director);
    // Has to come before the present: what SDL's back buffer holds afterwards is undefined, so the
    // pixels could no longer be read back.
    if (capturing)
        capture_->frameDrawn(*this);
    if (renderer_) {
        if (overlay_)
            overlay_(renderer_, outputSize());
        SDL_RenderPresent(renderer_);
        return;
    }
    presentSoftwareWindow();
}

void Renderer::presentSoftwareWindow() {
    if (drawsBeside_) {
        // Wraps the canvas's pixels without copying them. Rows are tightly packed, so the pitch is
        // four bytes times the width.
        SDL_Surface* frame =
            SDL_CreateRGBSurfaceWithFormatFrom(canvas_.pixels(), canvas_.width(), canvas_.height(),
                                               32, canvas_.width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (frame) {
            // A surface with an alpha channel blends by default; the finished frame must replace
            // what the window held, not mix with it.
            SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(frame, nullptr, windowSurface_, nullptr);
            // Frees the wrapper only; the pixels still belong to the canvas.
            SDL_FreeSurface(frame);
        }
    }
    if (overlay_) {
        if (!overlayRenderer_)
            overlayRenderer_ = SDL_CreateSoftwareRenderer(windowSurface_);
        if (overlayRenderer_) {
            overlay_(overlayRenderer_, outputSize());
            // SDL queues render commands, so without the flush the overlay might not have reached
            // the surface when the window is updated from it.
            SDL_RenderFlush(overlayRenderer_);
        }
    }
    // Same size as the window: shown one to one, never scaled again.
    SDL_UpdateWindowSurface(window_);
}

void Renderer::renderNow(Director& director) {
    // Offscreen there is no window to take a surface from, and the canvas keeps the pixels it was
    // created with.
    if (drawsWithPixman() && window_ && !attachWindowSurface())
        return;
    render(director);
}

void Renderer::buildFrame(Director& director) {
    list_.clear();
    // Without a scene the list stays empty but is still finished and still goes to the observer.
    if (Scene* scene = director.sceneOnScreen())
        scene->visit(list_, director.displayView()->designToWindow(), 1.0f);
    list_.finish();
    if (frameObserver_)
        frameObserver_(list_, director.fadeOverlay());
}

void Renderer::render(Director& director) {
    buildFrame(director);
    if (renderer_) {
        detail::submitFrame(renderer_, list_, director.fadeOverlay(),
                            [this](Texture* texture) { return sdlTextureFor(texture); });
        return;
    }
    // The shared_ptr ends with the lambda's return, so the canvas relies on the texture itself
    // keeping its picture alive while the frame is drawn.
    canvas_.drawFrame(list_, director.fadeOverlay(),
                      [this](Texture* texture) { return pictureFor(texture).get(); });
}

std::shared_ptr<const SoftwarePicture> Renderer::pictureFor(Texture* texture) {
    return texture ? SoftwarePicture::of(*texture) : nullptr;
}

SDL_Texture* Renderer::sdlTextureFor(Texture* texture) {
    SDL_Texture* sdlTexture = texture->rendererTexture(renderer_);
    if (!sdlTexture)
        return nullptr;
    // The key is only an address, which a later texture may reuse; the weak reference and the copy
    // stored beside it tell whether the entry is still about the same texture.
    Upload& upload = uploaded_[texture];
    if (upload.copy != sdlTexture || !upload.texture) {
        // A new copy: first use, or made again after another renderer used the texture, or a
        // new texture at a freed one's address.
        upload.texture = texture;
        upload.copy = sdlTexture;
        SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
        // Sweeps out entries of dead textures now and then, for example when the 64th entry has
        // just been added, so the map does not grow with each texture ever drawn. The current
        // entry survives because its reference was set above.
        if (uploaded_.size() % 64 == 0)
            std::erase_if(uploaded_, [](const auto& entry) { return !entry.second.texture; });
    }
    return sdlTexture;
}

bool Renderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!renderer_) {
        if (!canvas_.readRgba(rgba))
            return false;
        width = canvas_.width();
        height = canvas_.height();
        return true;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        rgba.clear();
        return false;
    }
    // Widened before multiplying, so the product is not computed in int. A 1920 x 1080 frame takes
    // 8,294,400 bytes.
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        logFormat("renderer: cannot read the frame: %s", SDL_GetError());
        rgba.clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void Renderer::captureScreen(const std::string& path, CaptureCallback done) {
    // Only queues the request; the next drawFrame that finds it pending supplies the pixels or the
    // draw list.
    capture_->request(path, std::move(done));
}

bool Renderer::saveScreenshot(Director& director, const std::string& path) {
    // Drawing, reading back and encoding all happen in this call, without going through the
    // capture queue.
    renderNow(director);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h))
        return false;
    return writePng(path, rgba.data(), w, h, w * 4);
}

void Renderer::waitForCaptures() {
    capture_->waitForWrites();
}

namespace {
ObserverList<bool, const std::string&>& captureObservers() {
    // Created on first use, so observers can be added before any renderer exists. The list is
    // shared by the whole process, not tied to one renderer.
    static ObserverList<bool, const std::string&> observers;
    return observers;
}
}  // namespace

std::size_t addCaptureObserver(std::function<void(bool succeeded, const std::string& path)> fn) {
    return captureObservers().add(std::move(fn));
}

void removeCaptureObserver(std::size_t handle) {
    captureObservers().remove(handle);
}

void captureScreen(const std::string& name, CaptureCallback done) {
    std::string path = name;
    // "shot.png" is put after the writable path, while "/tmp/shot.png" is kept as it is. No
    // separator is inserted between the two parts.
    if (path.empty() || path.front() != '/')
        path = FileUtils::instance().writablePath() + name;
    // The observers hear of the result just before the game does.
    CaptureCallback reported = [done = std::move(done)](bool succeeded, const std::string& p) {
        captureObservers().notify(succeeded, p);
        if (done)
            done(succeeded, p);
    };
    Director& director = Director::instance();
    // The director may have no drawer, or one of another kind; the cast gives null for both.
    if (auto* renderer = dynamic_cast<Renderer*>(director.frameDrawer())) {
        renderer->captureScreen(path, std::move(reported));
        return;
    }
    logLine("capture: no renderer; " + path + " not written");
    // Posted rather than called here, so the caller does not get its callback before this function
    // returns. Observers hear of this failure too, as it goes through the same wrapper.
    director.post([reported = std::move(reported), path] { reported(false, path); });
}

}  // namespace engine
