// A picture in memory: decoded pixels, plus the renderer's copy made when first drawn.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture : public Ref {
public:
    // Takes ownership of `surface` (RGBA, any size). Returns an autoreleased texture.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& name);
    ~Texture() override;

    const std::string& name() const { return name_; }
    // Size in pixels (= design points for the game's art).
    Size size() const { return size_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Surface* surface() const { return surface_; }

    // The renderer's texture for `renderer`, made on first use and kept until the texture or
    // the renderer goes (see forgetRenderer).
    SDL_Texture* rendererTexture(SDL_Renderer* renderer);
    // Drops the renderer copy (the renderer is being destroyed).
    void forgetRenderer();

private:
    Texture() = default;

    std::string name_;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    Size size_;
    SDL_Texture* gpu_ = nullptr;
    SDL_Renderer* gpuOwner_ = nullptr;
};

}  // namespace engine
