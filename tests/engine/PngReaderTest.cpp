// Reading PNGs whole: broken bodies behind a good header are refused, and pictures are kept and
// reduced as their fit says, interlaced or not.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/PngReader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Pixels = std::vector<std::uint8_t>;  // RGBA rows, top first

// The PNG file of `width` x `height` RGBA pixels, as libpng writes it.
std::string encodePng(int width, int height, const Pixels& rgba, bool interlaced = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure by jumping back to this point, so the structs are freed here and
    // the caller gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // png_set_rows keeps the pointer and does not copy the row table, so `rows` has to live until
    // png_write_png returns.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// CRC-32 as PNG uses it, one bit at a time: the register starts as all ones and is inverted at the
// end. For the four bytes IEND it gives 0xae426082.
std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The mask 0 - (crc & 1) is all ones when the bit shifted out is 1 and zero otherwise, so
        // the polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first: 13 becomes 00 00 00 0d. The braces build a
// string of exactly four bytes, so zero bytes count and do not end it.
std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A chunk with its length and a right checksum.
std::string chunk(const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers type and data. An empty chunk is
    // therefore 12 bytes: 4 + 4 + 0 + 4.
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           bigEndian(crc32Of(type + data));
}

// (x, y) -> a colour of its own, opaque.
Pixels gradient(int width, int height) {
    Pixels rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 40),
                                     static_cast<std::uint8_t>(y * 30), 7, 255});
    return rgba;
}

Pixels pixelsOf(SDL_Surface* surface) {
    Pixels rgba;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        rgba.insert(rgba.end(), row, row + surface->w * 4);
    }
    return rgba;
}

class PngReaderTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("png-reader-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (folder_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path goes to a reader. A second write under the same name replaces the first.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The fitted picture's size and pixels; empty pixels when it did not decode.
    Pixels decode(const std::string& bytes, const PictureFit& fit, int& width, int& height) {
        std::string problem;
        SDL_Surface* surface = decodePng(write("fit.png", bytes), fit, problem);
        if (!surface) {
            // A non-fatal failure: the test goes on, and width and height stay as the caller had
            // them.
            ADD_FAILURE() << problem;
            return {};
        }
        width = surface->w;
        height = surface->h;
        Pixels rgba = pixelsOf(surface);
        SDL_FreeSurface(surface);
        return rgba;
    }

    fs::path folder_;
};

}  // namespace

TEST_F(PngReaderTest, ABrokenBodyBehindAGoodHeaderIsRefused) {
    const std::string whole = encodePng(8, 8, gradient(8, 8));
    const std::string header = whole.substr(0, 33);  // signature and IHDR
    std::string badChecksum = whole;
    // Counted from the end there are 12 bytes of IEND, then 4 of the IDAT checksum, so this is the
    // fourth last byte of the compressed data.
    badChecksum[whole.size() - 20] ^= 0x5a;  // inside the pixel data, checksum left as it was
    // The bad stream has a valid zlib header and a right chunk checksum, so the damage shows up
    // only on inflating: 0xff opens a block of the reserved type. The 2 GiB length is one above
    // PNG's largest, 0x7fffffff, with 32 bytes behind it. Cutting 12 bytes takes off exactly IEND.
    const std::array<std::pair<const char*, std::string>, 6> broken{{
        {"bad compressed data",
         header + chunk("IDAT", std::string("\x78\x9c", 2) + std::string(16, '\xff')) +
             chunk("IEND", "")},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"header only", header},
        {"a chunk of 2 GiB", header + bigEndian(0x80000000u) + "IDAT" + std::string(32, '\0')},
        {"no end chunk", whole.substr(0, whole.size() - 12)},
        {"a wrong checksum", badChecksum},
    }};
    // The undamaged file passes first, so the refusals below come from the damage.
    ASSERT_EQ(checkWholePng(write("whole.png", whole)), "");
    for (const auto& [what, bytes] : broken) {
        std::string path = write("broken.png", bytes);
        EXPECT_NE(checkWholePng(path), "") << what;
        std::string problem;
        SDL_Surface* surface = decodePng(path, PictureFit{}, problem);
        EXPECT_EQ(surface, nullptr) << what;
        EXPECT_NE(problem, "") << what;
        if (surface)
            SDL_FreeSurface(surface);
    }
    EXPECT_NE(checkWholePng((folder_ / "nowhere.png").string()), "");
}

TEST_F(PngReaderTest, PicturesAreKeptWholeOrByTheirCornerInterlacedOrNot) {
    const Pixels pixels = gradient(6, 5);
    // Adam7 spreads the rows over several passes, so a reader cannot stop at the last row it keeps
    // as it can with a straight file.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "straight");
        const std::string bytes = encodePng(6, 5, pixels, interlaced);
        int w = 0, h = 0;
        EXPECT_EQ(decode(bytes, PictureFit{}, w, h), pixels);
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 5);

        // The corner only; a corner larger than the picture keeps all of it.
        PictureFit corner;
        corner.keepWidth = 4;
        corner.keepHeight = 2;
        Pixels kept = decode(bytes, corner, w, h);
        ASSERT_EQ(w, 4);
        ASSERT_EQ(h, 2);
        // The two row lengths differ: pixel (3, 1) is at (4 + 3) * 4 = 28 in the kept corner and
        // at (6 + 3) * 4 = 36 in the whole picture.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(kept[(y * 4 + x) * 4 + c], pixels[(y * 6 + x) * 4 + c]);
        corner.keepWidth = corner.keepHeight = 100;
        EXPECT_EQ(decode(bytes, corner, w, h), pixels);
    }
}

TEST_F(PngReaderTest, ReducedPicturesAverageTheirPixelsWeightedByAlpha) {
    // Four 2 x 2 blocks of one colour each: halved, each block becomes one pixel.
    const std::array<std::array<std::uint8_t, 4>, 4> blocks{
        {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {90, 90, 90, 255}}};
    Pixels quarters;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto& colour = blocks[static_cast<std::size_t>((y / 2) * 2 + x / 2)];
            quarters.insert(quarters.end(), colour.begin(), colour.end());
        }
    PictureFit half;
    half.maxWidth = half.maxHeight = 2;
    for (bool interlaced : {false, true}) {
        int w = 0, h = 0;
        Pixels reduced = decode(encodePng(4, 4, quarters, interlaced), half, w, h);
        ASSERT_EQ(w, 2);
        ASSERT_EQ(h, 2);
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_EQ(reduced[i * 4 + c], blocks[i][c]) << "pixel " << i;
    }

    // Transparent pixels lend no colour: red beside clear green averages to half-clear red.
    const Pixels redBesideClear{255, 0, 0, 255, 0, 255, 0, 0};
    PictureFit one;
    one.maxWidth = 1;
    int w = 0, h = 0;
    // Alpha is (255 + 0) / 2 = 127.5, rounded to 128. Red is weighted by alpha, (255 * 255 + 0 *
    // 0) / 255 = 255; a plain average would halve it and let green in.
    EXPECT_EQ(decode(encodePng(2, 1, redBesideClear), one, w, h), (Pixels{255, 0, 0, 128}));

    // The corner first, then reduced: each side on its own.
    const Pixels pixels = gradient(8, 6);
    PictureFit both;
    both.keepWidth = 4;
    both.keepHeight = 4;
    both.maxWidth = 2;
    // 8 x 6 is cut to 4 x 4, then the width is halved; with no maxHeight set the four rows stay.
    Pixels fitted = decode(encodePng(8, 6, pixels), both, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 4);
    // Row 0, column 1 is the average of columns 2 and 3 of row 0 (red 80 and 120).
    EXPECT_EQ(fitted[4], 100);
    // Green differs by row, 0 then 30, so averaging rows 0 and 1 would show here as 15.
    EXPECT_EQ(fitted[5], 0);
}
