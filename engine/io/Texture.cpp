// Textures: decoded pictures and their renderer copies.
#include "engine/io/Texture.h"

#include <SDL.h>

namespace engine {

// Wraps a decoded surface as a shared picture in RGBA32 and makes a renderer copy from it when one
// is first asked for. Both drawing forms start from the surface: once keepDrawingCopy frees it,
// rendererTexture can still return a copy it already holds but cannot make a new one. Width and
// height outlast the surface, so byteSize stays the same.
Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface)
        return nullptr;
    auto* texture = new Texture();
    texture->name_ = name;
    // One pixel format everywhere keeps blending and capture predictable.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    texture->surface_ = surface;
    if (surface) {
        texture->width_ = surface->w;
        texture->height_ = surface->h;
        texture->size_ = Size(static_cast<float>(surface->w), static_cast<float>(surface->h));
    }
    texture->autorelease();
    return texture;
}

Texture::~Texture() {
    forgetRenderer();
    if (surface_)
        SDL_FreeSurface(surface_);
}

void Texture::keepDrawingCopy(std::shared_ptr<const void> copy) {
    // A null copy changes nothing, so the surface is not given up without a replacement.
    if (!copy)
        return;
    drawingCopy_ = std::move(copy);
    if (surface_)
        SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Texture* Texture::rendererTexture(SDL_Renderer* renderer) {
    if (gpu_ && gpuOwner_ == renderer)
        return gpu_;
    forgetRenderer();
    if (!surface_ || !renderer)
        return nullptr;
    gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (gpu_) {
        SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
        gpuOwner_ = renderer;
    }
    return gpu_;
}

// Must run while the renderer still exists: SDL_DestroyRenderer frees its textures too, which
// would leave gpu_ dangling.
void Texture::forgetRenderer() {
    if (gpu_)
        SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    gpuOwner_ = nullptr;
}

}  // namespace engine
