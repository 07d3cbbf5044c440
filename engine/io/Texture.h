// A picture in memory: decoded pixels, plus the renderer's copy made when first drawn.
//
// The decoded surface is the pixels until a drawing path keeps a copy of its own (the software
// path's premultiplied pixels); the surface is then let go, so the picture is held once.
#pragma once

#include <cstddef>
#include <memory>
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
    // The decoded pixels; null once a drawing copy holds them instead.
    SDL_Surface* surface() const { return surface_; }
    // The bytes its pixels take in memory (surface or drawing copy; renderer copies aside).
    std::size_t byteSize() const { return static_cast<std::size_t>(width_) * height_ * 4; }

    // The pixels in the form a drawing path wants them, made by that path from surface() and
    // kept until the texture goes; the texture only holds it. Keeping one frees the surface.
    const std::shared_ptr<const void>& drawingCopy() const { return drawingCopy_; }
    void keepDrawingCopy(std::shared_ptr<const void> copy);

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
    std::shared_ptr<const void> drawingCopy_;
    SDL_Texture* gpu_ = nullptr;
    SDL_Renderer* gpuOwner_ = nullptr;
};

}  // namespace engine
