// Reading PNG files row by row: through libpng on the desktop, through the picture library in
// the browser (which has no libpng of its own; there the rows come from a whole decode).
#include "engine/io/PngReader.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/io/PictureHeader.h"

#if defined(__EMSCRIPTEN__)
#include <SDL_image.h>
#else
#include <png.h>
#endif

namespace engine {

namespace {

// Takes a picture's RGBA rows top first and keeps them as a PictureFit says: the rows and
// columns outside the kept corner are passed over; the rest are averaged into the fitted size,
// weighted by alpha so that transparent pixels lend no colour to their neighbours.
class RowReducer {
public:
    RowReducer(int width, int height, const PictureFit& fit) : width_(width) {
        keptWidth_ = fit.keepWidth > 0 && fit.keepWidth < width ? fit.keepWidth : width;
        keptHeight_ = fit.keepHeight > 0 && fit.keepHeight < height ? fit.keepHeight : height;
        outWidth_ = fit.maxWidth > 0 && fit.maxWidth < keptWidth_ ? fit.maxWidth : keptWidth_;
        outHeight_ = fit.maxHeight > 0 && fit.maxHeight < keptHeight_ ? fit.maxHeight : keptHeight_;
        out_ = SDL_CreateRGBSurfaceWithFormat(0, outWidth_, outHeight_, 32, SDL_PIXELFORMAT_RGBA32);
        if (!out_ || (outWidth_ == keptWidth_ && outHeight_ == keptHeight_))
            return;
        column_.resize(static_cast<std::size_t>(keptWidth_));
        for (int x = 0; x < keptWidth_; ++x)
            column_[static_cast<std::size_t>(x)] =
                static_cast<int>(static_cast<std::int64_t>(x) * outWidth_ / keptWidth_);
        sums_.assign(static_cast<std::size_t>(outWidth_) * 4, 0);
        counts_.assign(static_cast<std::size_t>(outWidth_), 0);
    }
    ~RowReducer() {
        if (out_)
            SDL_FreeSurface(out_);
    }
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;

    bool ready() const { return out_ != nullptr; }
    int width() const { return width_; }

    // Row `y` of the picture, `width` RGBA pixels; rows come in order.
    void addRow(int y, const std::uint8_t* rgba) {
        if (y >= keptHeight_)
            return;
        auto* pixels = static_cast<std::uint8_t*>(out_->pixels);
        if (column_.empty()) {  // kept as it is
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * out_->pitch, rgba,
                        static_cast<std::size_t>(outWidth_) * 4);
            return;
        }
        int row = static_cast<int>(static_cast<std::int64_t>(y) * outHeight_ / keptHeight_);
        if (row != pending_) {
            flush();
            pending_ = row;
        }
        for (int x = 0; x < keptWidth_; ++x, rgba += 4) {
            auto at = static_cast<std::size_t>(column_[static_cast<std::size_t>(x)]);
            std::uint64_t a = rgba[3];
            std::uint64_t* sum = &sums_[at * 4];
            sum[0] += rgba[0] * a;
            sum[1] += rgba[1] * a;
            sum[2] += rgba[2] * a;
            sum[3] += a;
            ++counts_[at];
        }
    }

    // The fitted picture, once every row is in; the caller owns it.
    SDL_Surface* take() {
        flush();
        SDL_Surface* out = out_;
        out_ = nullptr;
        return out;
    }

private:
    void flush() {
        if (pending_ < 0)
            return;
        auto* out = static_cast<std::uint8_t*>(out_->pixels) +
                    static_cast<std::ptrdiff_t>(pending_) * out_->pitch;
        for (std::size_t x = 0; x < counts_.size(); ++x, out += 4) {
            std::uint64_t* sum = &sums_[x * 4];
            std::uint64_t count = counts_[x] ? counts_[x] : 1;
            std::uint64_t alpha = sum[3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(alpha ? (sum[c] + alpha / 2) / alpha : 0);
            out[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
            counts_[x] = 0;
        }
        pending_ = -1;
    }

    int width_;
    int keptWidth_ = 0, keptHeight_ = 0, outWidth_ = 0, outHeight_ = 0;
    SDL_Surface* out_ = nullptr;
    std::vector<int> column_;  // the output column of each kept column; empty when kept as is
    std::vector<std::uint64_t> sums_;  // per output pixel of the pending row: r*a, g*a, b*a, a
    std::vector<std::uint32_t> counts_;
    int pending_ = -1;  // the output row being summed
};

#if defined(__EMSCRIPTEN__)

// Decodes the whole picture with the picture library, then hands its rows on.
bool readRows(const std::string& path, RowReducer* sink, std::string& problem) {
    SDL_Surface* decoded = nullptr;
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
        decoded = IMG_LoadPNG_RW(file);
        SDL_RWclose(file);
    }
    SDL_Surface* rgba =
        decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (decoded)
        SDL_FreeSurface(decoded);
    if (!rgba) {
        problem = std::string("PNG does not decode: ") + IMG_GetError();
        return false;
    }
    if (sink && sink->width() != rgba->w) {
        problem = "PNG decodes to another size than its header says";
        SDL_FreeSurface(rgba);
        return false;
    }
    if (sink)
        for (int y = 0; y < rgba->h; ++y)
            sink->addRow(y, static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch);
    SDL_FreeSurface(rgba);
    return true;
}

#else

// One libpng read. Everything the reading touches lives here rather than in the frame that
// calls setjmp, so its values hold when an error jumps back.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    std::vector<png_byte> rows;
    std::string problem;

    ~PngRead() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    static_cast<PngRead*>(png_get_error_ptr(png))->problem = message ? message : "unknown";
    png_longjmp(png, 1);
}

// Damaged ancillary chunks are passed over with a warning; the picture is still whole.
void onPngWarning(png_structp, png_const_charp) {}

// Reads rows to the end chunk into `read.rows`, handing each to `sink` when there is one.
bool readAll(PngRead& read, RowReducer* sink) {
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_init_io(read.png, read.file);
    png_set_user_limits(read.png, kMaxPictureSide, kMaxPictureSide);
    // Text and other side chunks are never used; no large one is buffered.
    png_set_chunk_malloc_max(read.png, 1 << 20);
    png_read_info(read.png, read.info);
    const png_uint_32 width = png_get_image_width(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    const int colorType = png_get_color_type(read.png, read.info);
    png_set_expand(read.png);
    png_set_strip_16(read.png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(read.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(read.png, read.info, PNG_INFO_tRNS))
        png_set_add_alpha(read.png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    const std::size_t rowBytes = png_get_rowbytes(read.png, read.info);
    if (rowBytes != std::size_t{width} * 4 || (sink && sink->width() != static_cast<int>(width)))
        png_error(read.png, "unexpected row layout");
    // An interlaced picture comes in passes that each fill part of every row: it is kept whole
    // until the last pass when its rows are wanted (at most the largest side squared).
    const bool whole = passes > 1 && sink;
    read.rows.assign(whole ? rowBytes * height : rowBytes, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = read.rows.data() + (whole ? rowBytes * y : 0);
            png_read_row(read.png, row, nullptr);
            if (sink && !whole)
                sink->addRow(static_cast<int>(y), row);
        }
    if (whole)
        for (png_uint_32 y = 0; y < height; ++y)
            sink->addRow(static_cast<int>(y), read.rows.data() + rowBytes * y);
    png_read_end(read.png, nullptr);
    return true;
}

bool readRows(const std::string& path, RowReducer* sink, std::string& problem) {
    PngRead read;
    read.file = std::fopen(path.c_str(), "rb");
    if (!read.file) {
        problem = "cannot be read";
        return false;
    }
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onPngError, onPngWarning);
    read.info = read.png ? png_create_info_struct(read.png) : nullptr;
    if (!read.info) {
        problem = "no memory to read a PNG";
        return false;
    }
    if (!readAll(read, sink)) {
        problem = "PNG does not decode: " + read.problem;
        return false;
    }
    return true;
}

#endif

}  // namespace

std::string checkWholePng(const std::string& path) {
    PictureCheck check = checkPngFile(path);
    if (!check.ok)
        return check.problem;
    std::string problem;
    return readRows(path, nullptr, problem) ? std::string() : problem;
}

SDL_Surface* decodePng(const std::string& path, const PictureFit& fit, std::string& problem) {
    PictureCheck check = checkPngFile(path);
    if (!check.ok) {
        problem = check.problem;
        return nullptr;
    }
    RowReducer reducer(check.width, check.height, fit);
    if (!reducer.ready()) {
        problem = "no memory for the picture";
        return nullptr;
    }
    if (!readRows(path, &reducer, problem))
        return nullptr;
    return reducer.take();
}

}  // namespace engine
