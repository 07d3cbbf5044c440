// A picture's pixels as the software drawing wants them: premultiplied a8r8g8b8, made once.
//
// Pictures never change after decoding, so one copy is shared (read only) by the main thread and
// the capture worker; each drawing thread wraps the pixels in an image of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct SDL_Surface;

namespace engine {

class Texture;

struct SoftwarePicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // rows top first, `width` pixels apart

    // Premultiplies an RGBA32 surface. Null when there are no pixels to take.
    static std::shared_ptr<const SoftwarePicture> fromSurface(SDL_Surface* surface);
    // The software copy of `texture`: made from its surface on first use and kept by the
    // texture, which then lets the surface go (one copy of the pixels, shared by every software
    // canvas). Null when it has no pixels.
    static std::shared_ptr<const SoftwarePicture> of(Texture& texture);
};

// The software copy of a texture, or null to skip what it draws.
using PictureLookup = std::function<const SoftwarePicture*(Texture*)>;

}  // namespace engine
