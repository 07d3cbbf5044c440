// PNG writing: what is written reads back exactly (straight alpha, rows apart by their pitch),
// and a file that cannot be made is an error with its reason.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/render/PngFile.h"

namespace fs = std::filesystem;

// Translucent pixels keep their alpha; opaque pictures (written without it) read back opaque.
class PngFileRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(PngFileRoundTrip, WritesPixelsThatReadBackExactly) {
    const bool opaque = GetParam();
    constexpr int kWidth = 5, kHeight = 3, kPitch = kWidth * 4 + 8;  // padded rows
    std::vector<std::uint8_t> rgba(kPitch * kHeight, 0xee);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgba[y * kPitch + x * 4];
            p[0] = static_cast<std::uint8_t>(x * 50);
            p[1] = static_cast<std::uint8_t>(y * 100);
            p[2] = static_cast<std::uint8_t>(255 - x * 40);
            // clear to nearly opaque, or all opaque
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(x == 0 ? 0 : 60 * x);
        }
    fs::path path = fs::temp_directory_path() / ("png-file-" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(engine::encodePngFile(path.string(), rgba.data(), kWidth, kHeight, kPitch, error))
        << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* read = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_EQ(read->w, kWidth);
    ASSERT_EQ(read->h, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(
                    static_cast<const std::uint8_t*>(read->pixels)[y * read->pitch + x * 4 + c],
                    rgba[y * kPitch + x * 4 + c])
                    << x << "," << y << " channel " << c;
    EXPECT_EQ(SDL_ISPIXELFORMAT_ALPHA(loaded->format->format), !opaque);
    SDL_FreeSurface(read);
    SDL_FreeSurface(loaded);
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(AlphaOrNot, PngFileRoundTrip, ::testing::Bool());

TEST(PngFile, AFileThatCannotBeMadeIsAnError) {
    std::uint8_t pixel[4] = {1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(engine::encodePngFile("/nonexistent-folder/x.png", pixel, 1, 1, 4, error));
    EXPECT_NE(error, "");
    error.clear();
    EXPECT_FALSE(engine::encodePngFile("/tmp/unused.png", pixel, 1, 1, 2, error));  // short rows
    EXPECT_NE(error, "");
    if (fs::exists("/dev/full")) {  // a full disk: the writes fail, not the opening
        error.clear();
        EXPECT_FALSE(engine::encodePngFile("/dev/full", pixel, 1, 1, 4, error));
        EXPECT_NE(error, "");
    }
}
