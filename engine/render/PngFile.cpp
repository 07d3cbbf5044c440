// PNG writing through libpng, whose compression level and row filters SDL_image does not offer;
// the web build, which has no libpng of its own, writes through SDL_image.
#include "engine/render/PngFile.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_image.h>
#else
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

bool encodePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height,
                   int pitch, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, pitch, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!written)
        error = SDL_GetError();
    SDL_FreeSurface(surface);
    return written;
}

#else

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by longjmp; the message is kept for the caller.
void onPngError(png_structp png, png_const_charp message) {
    if (auto* error = static_cast<std::string*>(png_get_error_ptr(png)))
        *error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything libpng keeps between setjmp and its longjmp must be in memory, not in registers:
// the state lives here rather than in locals of the function that calls setjmp.
struct Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Encoder() { png_destroy_write_struct(&png, &info); }
};

// Whether every pixel is fully opaque: a game frame always is.
bool everyPixelOpaque(const std::uint8_t* rgba, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x)
            if (row[x * 4 + 3] != 255)
                return false;
    }
    return true;
}

bool encode(Encoder& encoder, std::FILE* file, const std::uint8_t* rgba, int width, int height,
            int pitch, bool opaque) {
    png_structp png = encoder.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // Opaque pixels are written without their alpha: a quarter less to compress, and the files
    // come out no larger than at the default settings with alpha.
    png_set_IHDR(png, encoder.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 1 with rows left unfiltered: on the game's screenshots over four times faster to
    // write than zlib's default level with libpng trying every filter on every row, and both
    // faster and smaller than level 1 with the "up" filter (large flat areas compress well
    // unfiltered).
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, encoder.info);
    if (opaque)
        png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows keep their alpha byte: skipped
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + static_cast<std::ptrdiff_t>(y) * pitch);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool encodePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height,
                   int pitch, std::string& error) {
    if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) {
        error = "no pixels";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    Encoder encoder;
    encoder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (encoder.png)
        encoder.info = png_create_info_struct(encoder.png);
    if (!encoder.png || !encoder.info) {
        error = "out of memory";
        return false;
    }
    bool opaque = everyPixelOpaque(rgba, width, height, pitch);
    if (!encode(encoder, file.get(), rgba, width, height, pitch, opaque))
        return false;
    // A full disk may show only when the buffered rest is written out.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = "cannot write the file";
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

#endif

}  // namespace engine
