// Software drawing of a frame's draw list with pixman: every software path draws through this
// (the headless frame, the capture worker, windows without an accelerated renderer).
//
// Each quad is one composite of its picture (premultiplied a8r8g8b8) under an affine transform
// with nearest sampling, faded by a solid mask; a tinted quad draws from a tinted copy of its
// part of the picture (kept in a bounded cache), and a quad of a picture of one colour is a solid
// fill. One canvas belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/PictureVariants.h"
#include "engine/render/SoftwarePicture.h"

union pixman_image;
typedef union pixman_image pixman_image_t;

namespace engine {

class DrawList;
struct DrawVertex;

class PixmanCanvas {
public:
    PixmanCanvas() = default;
    ~PixmanCanvas();
    PixmanCanvas(const PixmanCanvas&) = delete;
    PixmanCanvas& operator=(const PixmanCanvas&) = delete;

    // Draws into pixels of the canvas's own, `width` x `height` a8r8g8b8. False when the size is
    // empty or the image cannot be made.
    bool useOwnPixels(int width, int height);
    // Draws into pixels owned by someone else (a window surface), 32 bits a pixel, `pitch`
    // bytes a row; `hasAlpha` false for x8r8g8b8. The memory must outlive the drawing.
    bool useOutsidePixels(void* pixels, int width, int height, int pitch, bool hasAlpha);

    // Clears to opaque black, draws `list` batch by batch (null texture: flat colour; a texture
    // without a picture: nothing), then covers everything with black at `fadeOverlay` (0..1).
    void drawFrame(const DrawList& list, float fadeOverlay, const PictureLookup& pictureFor);

    // The pixels as tightly packed straight RGBA rows, top row first.
    bool readRgba(std::vector<std::uint8_t>& rgba) const;

    // The canvas's own pixels (a8r8g8b8, tightly packed); null when it draws elsewhere.
    std::uint32_t* pixels() { return own_.empty() ? nullptr : own_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool ready() const { return target_ != nullptr; }

private:
    void release();
    void drawQuad(const SoftwarePicture* picture, const DrawVertex* v);
    void drawTriangle(const SoftwarePicture* picture, const DrawVertex& a, const DrawVertex& b,
                      const DrawVertex& c);
    // The box [x0, x1) x [y0, y1) filled as a quad of a picture whose pixels are all `pixel`,
    // tinted and faded by `v`.
    void fillUniform(std::uint32_t pixel, const DrawVertex& v, int x0, int y0, int x1, int y1);
    // A solid a8 mask of `alpha` (cached: one per value).
    pixman_image_t* alphaMask(std::uint8_t alpha);

    pixman_image_t* target_ = nullptr;
    std::vector<std::uint32_t> own_;
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = true;
    std::array<pixman_image_t*, 256> alphaMasks_{};
    PictureVariants variants_;
};

}  // namespace engine
