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

std::unique_ptr<Renderer> Renderer::createWindowed(SDL_Window* window) {
    if (!window) {
        logLine("renderer: no window to draw into");
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        logFormat("renderer: no accelerated renderer (%s); using the software one", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        logFormat("renderer: cannot draw into the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetVSync(renderer, 0);
    return std::unique_ptr<Renderer>(new Renderer(renderer, window, nullptr));
}

std::unique_ptr<Renderer> Renderer::createOffscreen(Size pixels) {
    int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    if (w <= 0 || h <= 0) {
        logFormat("renderer: offscreen size %d x %d is empty", w, h);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logFormat("renderer: cannot make a %d x %d surface: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        logFormat("renderer: cannot make the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(renderer, nullptr, surface));
}

Renderer::Renderer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* target)
    : renderer_(renderer),
      window_(window),
      target_(target),
      capture_(std::make_unique<ScreenCapture>()) {}

Renderer::~Renderer() {
    capture_.reset();
    Director& director = Director::instance();
    if (director.frameDrawer() == this)
        director.setFrameDrawer(nullptr);
    // SDL frees a renderer's textures with it; the engine textures must not keep them.
    for (auto& [texture, upload] : uploaded_)
        if (Texture* t = upload.texture.get())
            t->forgetRenderer();
    SDL_DestroyRenderer(renderer_);
    if (target_)
        SDL_FreeSurface(target_);
}

Size Renderer::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::drawFrame(Director& director) {
    bool capturing = capture_->hasPending();
    if (isOffscreen()) {
        if (!capturing)
            return;
        // Software drawing of a full frame can take longer than a frame; the capture worker
        // draws this frame's list on a target of its own instead.
        buildFrame(director);
        capture_->frameBuilt(list_, director.fadeOverlay(), outputSize());
        return;
    }
    render(director);
    if (capturing)
        capture_->frameDrawn(*this);
    if (overlay_)
        overlay_(renderer_, outputSize());
    SDL_RenderPresent(renderer_);
}

void Renderer::renderNow(Director& director) {
    render(director);
}

void Renderer::buildFrame(Director& director) {
    list_.clear();
    if (Scene* scene = director.sceneOnScreen())
        scene->visit(list_, director.displayView()->designToWindow(), 1.0f);
    list_.finish();
}

void Renderer::render(Director& director) {
    buildFrame(director);
    detail::submitFrame(renderer_, list_, director.fadeOverlay(),
                        [this](Texture* texture) { return sdlTextureFor(texture); });
}

SDL_Texture* Renderer::sdlTextureFor(Texture* texture) {
    SDL_Texture* sdlTexture = texture->rendererTexture(renderer_);
    if (!sdlTexture)
        return nullptr;
    Upload& upload = uploaded_[texture];
    if (upload.copy != sdlTexture || !upload.texture) {
        // A new copy: first use, or made again after another renderer used the texture, or a
        // new texture at a freed one's address.
        upload.texture = texture;
        upload.copy = sdlTexture;
        SDL_SetTextureScaleMode(sdlTexture,
                                isOffscreen() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (uploaded_.size() % 64 == 0)
            std::erase_if(uploaded_, [](const auto& entry) { return !entry.second.texture; });
    }
    return sdlTexture;
}

bool Renderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        rgba.clear();
        return false;
    }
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
    capture_->request(path, std::move(done));
}

bool Renderer::saveScreenshot(Director& director, const std::string& path) {
    render(director);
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
    if (path.empty() || path.front() != '/')
        path = FileUtils::instance().writablePath() + name;
    // The observers hear of the result just before the game does.
    CaptureCallback reported = [done = std::move(done)](bool succeeded, const std::string& p) {
        captureObservers().notify(succeeded, p);
        if (done)
            done(succeeded, p);
    };
    Director& director = Director::instance();
    if (auto* renderer = dynamic_cast<Renderer*>(director.frameDrawer())) {
        renderer->captureScreen(path, std::move(reported));
        return;
    }
    logLine("capture: no renderer; " + path + " not written");
    director.post([reported = std::move(reported), path] { reported(false, path); });
}

}  // namespace engine
