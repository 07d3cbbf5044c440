// Premultiplying a decoded picture for pixman.
#include "engine/render/SoftwarePicture.h"

#include <SDL.h>

#include "engine/io/Texture.h"

namespace engine {

namespace {
// Packs four bytes, read in the order red, green, blue, alpha, into one value with alpha in the
// top byte, then red, green and blue.
std::uint32_t premultiplied(const std::uint8_t* rgba) {
    std::uint32_t a = rgba[3];
    // Adding 127 rounds to the nearest step: 201 at alpha 128 gives 25855 / 255 = 101, where plain
    // division would give 100. No channel can come out larger than the alpha.
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale(rgba[0]) << 16 | scale(rgba[1]) << 8 | scale(rgba[2]);
}
}  // namespace

std::shared_ptr<const SoftwarePicture> SoftwarePicture::fromSurface(SDL_Surface* surface) {
    if (!surface || surface->w <= 0 || surface->h <= 0 || !surface->pixels)
        return nullptr;
    SDL_Surface* rgba = surface;
    // The loop below reads bytes as R, G, B, A, so any other layout is converted first.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba)
            return nullptr;
    }
    auto picture = std::make_shared<SoftwarePicture>();
    picture->width = rgba->w;
    picture->height = rgba->h;
    // Widened before multiplying, so a large picture's pixel count does not overflow int.
    picture->pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h);
    bool locked = SDL_MUSTLOCK(rgba) && SDL_LockSurface(rgba) == 0;
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows are `pitch` bytes apart and may end in padding; the output rows have none.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::uint32_t* out = &picture->pixels[static_cast<std::size_t>(y) * rgba->w];
        for (int x = 0; x < rgba->w; ++x)
            out[x] = premultiplied(row + x * 4);
    }
    if (locked)
        SDL_UnlockSurface(rgba);
    // Only a converted copy belongs to this function; the caller's surface is left alone.
    if (rgba != surface)
        SDL_FreeSurface(rgba);
    return picture;
}

std::shared_ptr<const SoftwarePicture> SoftwarePicture::of(Texture& texture) {
    // Only this function keeps drawing copies, so the one a texture holds is a SoftwarePicture.
    if (const std::shared_ptr<const void>& kept = texture.drawingCopy())
        return std::static_pointer_cast<const SoftwarePicture>(kept);
    std::shared_ptr<const SoftwarePicture> picture = fromSurface(texture.surface());
    texture.keepDrawingCopy(picture);
    return picture;
}

}  // namespace engine
