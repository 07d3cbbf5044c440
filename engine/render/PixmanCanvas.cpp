// Drawing a draw list with pixman: one composite a quad, nearest sampling, premultiplied pixels.
#include "engine/render/PixmanCanvas.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/QuadGeometry.h"
#include "engine/scene/DrawList.h"

namespace engine {

using namespace quad;

namespace {

pixman_color_t color16(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 0 stays 0.
    return {static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
            static_cast<std::uint16_t>(b * 257), static_cast<std::uint16_t>(a * 257)};
}

std::uint32_t scaled(std::uint32_t c, std::uint32_t a) {
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
    return (c * a + 127) / 255;
}

// A vertex colour premultiplied by its alpha.
pixman_color_t premultipliedColor(const DrawVertex& v) {
    return color16(scaled(v.r, v.a), scaled(v.g, v.a), scaled(v.b, v.a), v.a);
}

bool sameColor(const DrawVertex& a, const DrawVertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool isWhite(const DrawVertex& v) {
    return v.r == 255 && v.g == 255 && v.b == 255;
}

// A window of `picture`: the columns [x0, x1) and rows [y0, y1), sharing its pixels.
// An opaque picture is wrapped as x8r8g8b8, which pixman draws over by copying.
pixman_image_t* pictureImage(const SoftwarePicture& picture, int x0, int y0, int x1, int y1,
                             bool opaque = false) {
    auto* bits = const_cast<std::uint32_t*>(picture.pixels.data()) +
                 static_cast<std::size_t>(y0) * picture.width + x0;
    return pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, x1 - x0, y1 - y0,
                                    bits, picture.width * 4);
}

// Places `source` so that window pixel (x, y) samples the picture at `map`, nearest texel.
// Pure whole-pixel moves need no transform (pixman's plain copy paths); answers the source
// offset for the composite of a box at the window origin.
void placeSource(pixman_image_t* source, const Affine& map, int& offsetX, int& offsetY) {
    offsetX = offsetY = 0;
    // The offsets are whole numbers, so a move may be treated as a plain copy only if scale, turn
    // and fraction are all negligible.
    if (near(map.a, 1, 1e-6) && near(map.d, 1, 1e-6) && near(map.b, 0, 1e-6) &&
        near(map.c, 0, 1e-6) && near(map.tx, std::round(map.tx), 1e-4) &&
        near(map.ty, std::round(map.ty), 1e-4)) {
        offsetX = static_cast<int>(std::round(map.tx));
        offsetY = static_cast<int>(std::round(map.ty));
        return;
    }
    pixman_f_transform f;
    // pixman's rows are the picture's x and y, so `c` sits beside `a` and `b` starts the second
    // row. The offsets stay 0 here because the matrix already holds the translation.
    f.m[0][0] = map.a, f.m[0][1] = map.c, f.m[0][2] = map.tx;
    f.m[1][0] = map.b, f.m[1][1] = map.d, f.m[1][2] = map.ty;
    f.m[2][0] = 0, f.m[2][1] = 0, f.m[2][2] = 1;
    pixman_transform_t t;
    if (pixman_transform_from_pixman_f_transform(&t, &f))
        pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// Turned quads are drawn in at most this many bands of rows, each at least this tall (each band
// is one more composite to set up).
constexpr int kMaxBands = 8;
constexpr int kMinBandRows = 12;

// A solid mask multiplying each channel by the tint times the alpha (component alpha).
pixman_image_t* tintMask(const DrawVertex& v) {
    // The tint is premultiplied because component alpha multiplies channel by channel, so the
    // vertex alpha has to be in the colours too. Each call makes a new image that the caller must
    // unref, unlike those from alphaMask.
    pixman_color_t c = premultipliedColor(v);
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    pixman_image_set_component_alpha(mask, 1);
    return mask;
}

}  // namespace

PixmanCanvas::~PixmanCanvas() {
    release();
    // Masks are made on demand, so unused slots are still null.
    for (pixman_image_t* mask : alphaMasks_)
        if (mask)
            pixman_image_unref(mask);
}

// Drops the pixman image but not the pixels behind it. It runs before own_ is refilled or emptied,
// so that target_ never points into freed memory.
void PixmanCanvas::release() {
    if (target_)
        pixman_image_unref(target_);
    target_ = nullptr;
    width_ = height_ = 0;
}

bool PixmanCanvas::useOwnPixels(int width, int height) {
    // An unchanged size keeps the buffer and its contents. The width is compared as well as the
    // count, since 100 x 200 and 200 x 100 need equally many pixels. An outside target does not
    // match, because choosing one empties own_.
    if (target_ && own_.size() == static_cast<std::size_t>(width) * height && width == width_ &&
        hasAlpha_)
        return true;
    release();
    if (width <= 0 || height <= 0)
        return false;
    own_.assign(static_cast<std::size_t>(width) * height, 0xff000000u);
    target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, own_.data(), width * 4);
    if (!target_) {
        own_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    hasAlpha_ = true;
    return true;
}

// Draws straight into the caller's memory, which must stay valid while it is the target. `pitch`
// is in bytes and must be a multiple of 4, since pixman steps rows in 32-bit words. The previous
// target is gone even when the arguments are refused, and drawFrame then does nothing.
bool PixmanCanvas::useOutsidePixels(void* pixels, int width, int height, int pitch, bool hasAlpha) {
    release();
    own_.clear();
    own_.shrink_to_fit();
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4 || pitch % 4 != 0)
        return false;
    // Without alpha the top byte of each pixel is ignored, and readRgba reports 255 for it.
    target_ = pixman_image_create_bits(hasAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, width, height,
                                       static_cast<std::uint32_t*>(pixels), pitch);
    if (!target_)
        return false;
    width_ = width;
    height_ = height;
    hasAlpha_ = hasAlpha;
    return true;
}

pixman_image_t* PixmanCanvas::alphaMask(std::uint8_t alpha) {
    // The reference to the slot lets the assignment below fill the cache. The canvas owns the mask
    // until its destructor, so callers must not unref it.
    pixman_image_t*& mask = alphaMasks_[alpha];
    if (!mask) {
        pixman_color_t c = color16(0, 0, 0, alpha);
        mask = pixman_image_create_solid_fill(&c);
    }
    return mask;
}

void PixmanCanvas::drawFrame(const DrawList& list, float fadeOverlay,
                             const PictureLookup& pictureFor) {
    if (!target_)
        return;
    // pixman_fill counts its stride in 32-bit words while the image reports bytes, hence the
    // division by 4.
    pixman_fill(pixman_image_get_data(target_), pixman_image_get_stride(target_) / 4, 32, 0, 0,
                width_, height_, 0xff000000u);

    const std::vector<DrawVertex>& vertices = list.vertices();
    const std::vector<int>& indices = list.indices();
    // Indices are checked before use, so a bad one skips its triangle instead of reading outside
    // the vertices.
    auto valid = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
    };
    for (const DrawBatch& batch : list.batches()) {
        const SoftwarePicture* picture = nullptr;
        if (batch.texture) {
            picture = pictureFor ? pictureFor(batch.texture) : nullptr;
            if (!picture)
                continue;  // a picture without pixels draws nothing rather than a flat block
        }
        std::size_t i = batch.firstIndex;
        // Clamped so that a batch claiming more indices than exist stops at the end of the list.
        std::size_t end = std::min<std::size_t>(indices.size(), i + batch.indexCount);
        while (i + 3 <= end) {
            // The draw list's quads come as {b, b+1, b+2, b+1, b+3, b+2}.
            if (i + 6 <= end) {
                int b = indices[i];
                // Checking b and b + 3 covers the two vertices between. A run such as {0, 1, 2, 1,
                // 3, 2} goes to drawQuad whole; anything else advances by one triangle, and the
                // quad pattern is tried again from there.
                if (valid(b) && valid(b + 3) && indices[i + 1] == b + 1 &&
                    indices[i + 2] == b + 2 && indices[i + 3] == b + 1 && indices[i + 4] == b + 3 &&
                    indices[i + 5] == b + 2) {
                    drawQuad(picture, &vertices[b]);
                    i += 6;
                    continue;
                }
            }
            if (valid(indices[i]) && valid(indices[i + 1]) && valid(indices[i + 2]))
                drawTriangle(picture, vertices[indices[i]], vertices[indices[i + 1]],
                             vertices[indices[i + 2]]);
            i += 3;
        }
    }

    if (fadeOverlay > 0) {
        // Adding 0.5 rounds: a fade of 0.5 gives 128, and values above 1 are held at 255. Drawn
        // last, the fade darkens everything in the frame.
        auto alpha = static_cast<std::uint32_t>(std::min(fadeOverlay, 1.0f) * 255.0f + 0.5f);
        pixman_color_t black = color16(0, 0, 0, alpha);
        pixman_rectangle16_t all{0, 0, static_cast<std::uint16_t>(width_),
                                 static_cast<std::uint16_t>(height_)};
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, target_, &black, 1, &all);
    }
}

void PixmanCanvas::drawQuad(const SoftwarePicture* picture, const DrawVertex* v) {
    // Corners: bottom-left, bottom-right, top-left, top-right.
    const DrawVertex &v0 = v[0], &v1 = v[1], &v2 = v[2], &v3 = v[3];
    if (v0.a == 0 && sameColor(v0, v1) && sameColor(v0, v2) && sameColor(v0, v3))
        return;
    double w = picture ? picture->width : 1, h = picture ? picture->height : 1;
    Point s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = {v[k].u * w, v[k].v * h};
    bool parallelogram = near(v3.x, v1.x + v2.x - v0.x) && near(v3.y, v1.y + v2.y - v0.y) &&
                         near(s[3].x, s[1].x + s[2].x - s[0].x) &&
                         near(s[3].y, s[1].y + s[2].y - s[0].y);
    if (!parallelogram || !sameColor(v0, v1) || !sameColor(v0, v2) || !sameColor(v0, v3)) {
        drawTriangle(picture, v0, v1, v2);
        drawTriangle(picture, v1, v3, v2);
        return;
    }

    bool turned =
        !((near(v0.y, v1.y) && near(v0.x, v2.x)) || (near(v0.x, v1.x) && near(v0.y, v2.y)));
    if (picture && turned) {
        DrawVertex twin[4];
        if (uprightTwin(v, s, width_, height_, twin)) {
            drawQuad(picture, twin);
            return;
        }
    }

    int x0, x1, y0, y1;
    pixelSpan(std::min({v0.x, v1.x, v2.x, v3.x}), std::max({v0.x, v1.x, v2.x, v3.x}), width_, x0,
              x1);
    pixelSpan(std::min({v0.y, v1.y, v2.y, v3.y}), std::max({v0.y, v1.y, v2.y, v3.y}), height_, y0,
              y1);
    if (x1 <= x0 || y1 <= y0)
        return;

    if (!picture) {
        bool upright =
            (near(v0.y, v1.y) && near(v0.x, v2.x)) || (near(v0.x, v1.x) && near(v0.y, v2.y));
        if (!upright) {
            drawTriangle(nullptr, v0, v1, v2);
            drawTriangle(nullptr, v1, v3, v2);
            return;
        }
        pixman_color_t c = premultipliedColor(v0);
        pixman_rectangle16_t box{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                                 static_cast<std::uint16_t>(x1 - x0),
                                 static_cast<std::uint16_t>(y1 - y0)};
        pixman_image_fill_rectangles(v0.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, target_, &c, 1,
                                     &box);
        return;
    }

    // Only the part of the picture the quad shows, so nearest sampling at its edges never
    // reaches the neighbouring pixels of a sheet.
    int sx0 = std::clamp(static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}) + 1e-4)), 0,
                         picture->width);
    int sx1 = std::clamp(static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}) - 1e-4)), 0,
                         picture->width);
    int sy0 = std::clamp(static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}) + 1e-4)), 0,
                         picture->height);
    int sy1 = std::clamp(static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}) - 1e-4)), 0,
                         picture->height);
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    Affine map;
    const Point p[3] = {{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
    const Point local[3] = {
        {s[0].x - sx0, s[0].y - sy0}, {s[1].x - sx0, s[1].y - sy0}, {s[2].x - sx0, s[2].y - sy0}};
    if (!windowToPicture(p, local, map))
        return;
    bool upright = !turned;
    if (upright) {
        // A picture of one colour (the shade behind a dialog) is a solid fill of the box.
        if (std::optional<std::uint32_t> pixel = variants_.uniformPixel(*picture)) {
            fillUniform(*pixel, v0, x0, y0, x1, y1);
            return;
        }
    }
    // Tinting keeps the alpha: a tinted copy of an opaque picture is opaque too.
    bool opaque = variants_.isOpaque(*picture);
    // A tinted quad draws from a tinted copy of its part of the picture: one plain pass.
    const SoftwarePicture* tintedCopy =
        isWhite(v0) ? nullptr : variants_.tinted(*picture, sx0, sy0, sx1, sy1, v0.r, v0.g, v0.b);
    pixman_image_t* source =
        tintedCopy ? pictureImage(*tintedCopy, 0, 0, tintedCopy->width, tintedCopy->height, opaque)
                   : pictureImage(*picture, sx0, sy0, sx1, sy1, opaque);
    if (!source)
        return;
    int ox, oy;
    placeSource(source, map, ox, oy);
    pixman_image_t* fade = v0.a == 255 ? nullptr : alphaMask(v0.a);
    pixman_image_t* tint = isWhite(v0) || tintedCopy ? nullptr : tintMask(v0);
    auto composite = [&](int bx0, int by0, int bx1, int by1) {
        if (bx1 <= bx0 || by1 <= by0)
            return;
        int bw = bx1 - bx0, bh = by1 - by0;
        if (!tint) {
            pixman_image_composite32(PIXMAN_OP_OVER, source, fade, target_, bx0 + ox, by0 + oy, 0,
                                     0, bx0, by0, bw, bh);
            return;
        }
        // Over with a tint: first take away what the picture covers, then add its tinted
        // colour; a component-alpha over would also scale the coverage by the tint.
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, source, fade, target_, bx0 + ox, by0 + oy,
                                 0, 0, bx0, by0, bw, bh);
        pixman_image_composite32(PIXMAN_OP_ADD, source, tint, target_, bx0 + ox, by0 + oy, 0, 0,
                                 bx0, by0, bw, bh);
    };
    if (upright) {
        composite(x0, y0, x1, y1);
    } else {
        // A turned quad fills about half its box; bands of rows, each as wide as the quad is
        // there, spare pixman most of the empty corners.
        const Point outline[4] = {{v0.x, v0.y}, {v1.x, v1.y}, {v3.x, v3.y}, {v2.x, v2.y}};
        int rows = std::max(kMinBandRows, (y1 - y0 + kMaxBands - 1) / kMaxBands);
        for (int top = y0; top < y1; top += rows) {
            int bottom = std::min(y1, top + rows);
            double lo, hi;
            if (!spanBetweenRows(outline, top + 0.5, bottom - 0.5, lo, hi))
                continue;
            int bx0, bx1;
            pixelSpan(lo, hi, width_, bx0, bx1);
            composite(std::max(bx0, x0), top, std::min(bx1, x1), bottom);
        }
    }
    if (tint)
        pixman_image_unref(tint);
    pixman_image_unref(source);
}

void PixmanCanvas::fillUniform(std::uint32_t pixel, const DrawVertex& v, int x0, int y0, int x1,
                               int y1) {
    // The picture's premultiplied pixel, its colour scaled by the tint and all by the alpha, as
    // the composite through the masks would have it.
    auto channel = [&](int shift, std::uint32_t tint) {
        return scaled(scaled(pixel >> shift & 255, tint), v.a);
    };
    std::uint32_t a = scaled(pixel >> 24, v.a);
    if (a == 0)
        return;
    pixman_color_t c = color16(channel(16, v.r), channel(8, v.g), channel(0, v.b), a);
    pixman_rectangle16_t box{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                             static_cast<std::uint16_t>(x1 - x0),
                             static_cast<std::uint16_t>(y1 - y0)};
    pixman_image_fill_rectangles(a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, target_, &c, 1, &box);
}

// Draws with one flat colour, that of vertex `a`; the colours of `b` and `c` are not read. This is
// why an alpha of 0 in `a` alone ends the call.
void PixmanCanvas::drawTriangle(const SoftwarePicture* picture, const DrawVertex& a,
                                const DrawVertex& b, const DrawVertex& c) {
    if (a.a == 0)
        return;
    int x0, x1, y0, y1;
    pixelSpan(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), width_, x0, x1);
    pixelSpan(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), height_, y0, y1);
    if (x1 <= x0 || y1 <= y0)
        return;
    pixman_triangle_t triangle{
        {pixman_double_to_fixed(a.x), pixman_double_to_fixed(a.y)},
        {pixman_double_to_fixed(b.x), pixman_double_to_fixed(b.y)},
        {pixman_double_to_fixed(c.x), pixman_double_to_fixed(c.y)},
    };
    if (!picture) {
        pixman_color_t color = premultipliedColor(a);
        pixman_image_t* solid = pixman_image_create_solid_fill(&color);
        // An a1 coverage mask keeps edges hard, as the quads' are.
        pixman_composite_triangles(PIXMAN_OP_OVER, solid, target_, PIXMAN_a1, 0, 0, 0, 0, 1,
                                   &triangle);
        pixman_image_unref(solid);
        return;
    }
    Affine map;
    const Point p[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    const Point s[3] = {{a.u * picture->width, a.v * picture->height},
                        {b.u * picture->width, b.v * picture->height},
                        {c.u * picture->width, c.v * picture->height}};
    // Unlike in drawQuad, the map refers to the whole picture, so the points need no shift.
    if (!windowToPicture(p, s, map))
        return;
    pixman_image_t* source = pictureImage(*picture, 0, 0, picture->width, picture->height);
    int bw = x1 - x0, bh = y1 - y0;
    // The tinted, faded picture over the triangle's box first, then that through the triangle.
    pixman_image_t* box = pixman_image_create_bits(PIXMAN_a8r8g8b8, bw, bh, nullptr, 0);
    if (source && box) {
        int ox, oy;
        placeSource(source, map, ox, oy);
        // A single step is enough for the tint here, because SRC overwrites the box: colour and
        // alpha are both multiplied by the mask, and blending with the target happens afterwards.
        pixman_image_t* tint = isWhite(a) ? (a.a == 255 ? nullptr : alphaMask(a.a)) : tintMask(a);
        pixman_image_composite32(PIXMAN_OP_SRC, source, tint, box, x0 + ox, y0 + oy, 0, 0, 0, 0, bw,
                                 bh);
        // A white vertex used either no mask or a cached one, which must stay alive for later
        // calls.
        if (tint && !isWhite(a))
            pixman_image_unref(tint);
        // The negative offsets line up box pixel (0, 0) with window pixel (x0, y0).
        pixman_composite_triangles(PIXMAN_OP_OVER, box, target_, PIXMAN_a1, -x0, -y0, 0, 0, 1,
                                   &triangle);
    }
    // Either image may have failed to be created, so each is released on its own.
    if (box)
        pixman_image_unref(box);
    if (source)
        pixman_image_unref(source);
}

// Gives tightly packed rows of straight, not premultiplied, R, G, B, A bytes from the top row of
// the buffer down. Without a target the vector is emptied.
bool PixmanCanvas::readRgba(std::vector<std::uint8_t>& rgba) const {
    if (!target_) {
        rgba.clear();
        return false;
    }
    rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    const auto* data = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(target_));
    int stride = pixman_image_get_stride(target_);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < height_; ++y) {
        // The stride is in bytes and may include padding, so each row is found from the byte
        // pointer.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x, out += 4) {
            std::uint32_t p = row[x];
            std::uint32_t a = hasAlpha_ ? p >> 24 : 255;
            std::uint32_t r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
            // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128
            // = 128. Alpha 0 is left out to avoid dividing by zero, and the cap handles a colour
            // larger than its alpha.
            if (a != 255 && a != 0) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return true;
}

}  // namespace engine
