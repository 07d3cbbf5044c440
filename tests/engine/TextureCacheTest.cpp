// The texture cache: decoding a PNG once and sharing it, missing and undecodable pictures as
// content errors, and purging.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the shared texture cache against real picture files, written to a folder of the test's own
// that serves as the asset root. The content error count, reset before a step, tells how often a
// failure was reported. Draining the autorelease pool stands in for the end of a frame: a texture
// that outlives it is held by the cache or by the test. Cache, pool and file lookup are
// process-wide, so SetUp saves the lookup paths and TearDown empties the first two and restores
// the paths.
class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep both parallel runs and neighbouring tests apart.
        root_ = fs::temp_directory_path() /
                ("texture-test-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "pics");
        FileUtils& files = FileUtils::instance();
        savedRoot_ = files.assetRoot();
        savedSearch_ = files.searchPaths();
        files.setAssetRoot(root_.string());
        files.setSearchPaths({"pics"});
        // A texture left by an earlier test under the same name would be answered without a look
        // at this test's file.
        cache().removeAllTextures();
        resetContentErrorCount();
    }

    void TearDown() override {
        cache().removeAllTextures();
        // Comes after the purge, so textures that were waiting for their pending release can go
        // before the next test starts.
        AutoreleasePool::instance().drain();
        FileUtils& files = FileUtils::instance();
        files.setAssetRoot(savedRoot_);
        files.setSearchPaths(savedSearch_);
        fs::remove_all(root_);
    }

    static TextureCache& cache() { return TextureCache::instance(); }

    // Writes a w x h PNG whose top-left pixel is `rgba` under pics/.
    void writePng(const std::string& name, int w, int h, Uint32 rgba) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        // `rgba` holds red in the top byte and alpha in the lowest: 0x336699ff gives 0x33, 0x66,
        // 0x99 and 0xff. The whole surface gets this colour, not just one pixel.
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGBA(surface->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255,
                                 rgba & 255));
        ASSERT_EQ(IMG_SavePNG(surface, (root_ / "pics" / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }

    fs::path root_;
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};

// Reads the first pixel as one 32-bit value, so the surface must have four bytes per pixel.
// SDL_GetRGBA takes the channel order from the surface's format, and the result is packed as
// writePng expects it, so the two values compare directly.
Uint32 topLeftPixel(Texture* texture) {
    SDL_Surface* surface = texture->surface();
    Uint8 r, g, b, a;
    SDL_GetRGBA(*static_cast<Uint32*>(surface->pixels), surface->format, &r, &g, &b, &a);
    return (Uint32(r) << 24) | (Uint32(g) << 16) | (Uint32(b) << 8) | a;
}

}  // namespace

TEST_F(TextureCacheTest, APngLoadsWithItsSizeAndIsSharedOnTheSecondRequest) {
    writePng("rect.png", 7, 5, 0x336699ff);
    Texture* texture = cache().addImage("rect.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 7);
    EXPECT_EQ(texture->height(), 5);
    EXPECT_EQ(texture->size(), Size(7, 5));
    EXPECT_EQ(texture->name(), "rect.png");
    EXPECT_EQ(topLeftPixel(texture), 0x336699ffu);

    // Survives the end of the frame: the cache holds it.
    AutoreleasePool::instance().drain();
    // The same pointer comes back, so the picture was not decoded into a second texture.
    EXPECT_EQ(cache().addImage("rect.png"), texture);
    EXPECT_EQ(cache().textureForName("rect.png"), texture);
    EXPECT_EQ(cache().size(), 1u);
    EXPECT_EQ(contentErrorCount(), 0u);
}

TEST_F(TextureCacheTest, AMissingOrUndecodablePictureIsOneContentErrorAndNull) {
    std::ofstream(root_ / "pics" / "broken.png", std::ios::binary) << "not a picture at all";
    for (const char* name : {"nowhere.png", "broken.png"}) {
        // Reset for each name, so the count below covers this name's two requests alone.
        resetContentErrorCount();
        EXPECT_EQ(cache().addImage(name), nullptr) << name;
        EXPECT_EQ(cache().addImage(name), nullptr) << name;
        // Two requests, one error: the failure is remembered, so a picture asked for every frame
        // does not flood the report.
        EXPECT_EQ(contentErrorCount(), 1u) << name;
        EXPECT_EQ(cache().textureForName(name), nullptr) << name;
    }
}

// Decoding allocates the declared size up front: a picture that is not a PNG, or a PNG larger
// than the limit, is refused by its header alone, whatever its file name says.
TEST_F(TextureCacheTest, PicturesThatAreNotPngsOrTooLargeAreRefusedBeforeDecoding) {
    // The two widths sit on either side of the limit: 4096 must load and 4097 must not. A height
    // of 1 keeps the files small.
    writePng("widest.png", 4096, 1, 0x102030ff);
    writePng("too-wide.png", 4097, 1, 0x102030ff);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SaveBMP(surface, (root_ / "pics" / "bitmap.png").c_str());
    SDL_FreeSurface(surface);
    // A few dozen bytes declaring 29500 x 26486 pixels, and the first bytes of a 27000 x 27000
    // PNG: decoded, either would ask for gigabytes.
    const char gif[] =
        "GIF89a\x3c\x73\x76\x67\x00\x00\x00\x2c\x00\x00\x00\x00\x3c\x73\x76\x67"
        "\x80\x00\x00\x00\xff\xff\xff\x02\x01\x2c\x00\x3b";
    // The data contains zero bytes, so it is written by length and not as a C string; the - 1
    // leaves out the literal's closing zero.
    std::ofstream(root_ / "pics" / "gif.png", std::ios::binary).write(gif, sizeof gif - 1);
    const char huge[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x69\x78\x00\x00\x69\x78"
        "\x01\x00\x00\x00\x00";
    std::ofstream(root_ / "pics" / "huge.png", std::ios::binary).write(huge, sizeof huge - 1);

    for (const char* name : {"too-wide.png", "bitmap.png", "gif.png", "huge.png"}) {
        resetContentErrorCount();
        EXPECT_EQ(cache().addImage(name), nullptr) << name;
        EXPECT_EQ(contentErrorCount(), 1u) << name;
    }
    resetContentErrorCount();
    // The limit itself is allowed, and loading it reports nothing.
    Texture* widest = cache().addImage("widest.png");
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->width(), 4096);
    EXPECT_EQ(contentErrorCount(), 0u);
}

TEST_F(TextureCacheTest, RemoveAllTexturesPurgesButKeepsTexturesStillHeld) {
    writePng("held.png", 4, 4, 0xff0000ff);
    writePng("loose.png", 2, 2, 0x00ff00ff);
    // This reference is the test's own, beside the cache's; loose.png gets no such holder.
    RefPtr<Texture> held = cache().addImage("held.png");
    cache().addImage("loose.png");
    // The file does not exist yet. This failure is remembered, and the purge has to forget it for
    // the last request below to succeed.
    EXPECT_EQ(cache().addImage("late.png"), nullptr);
    AutoreleasePool::instance().drain();

    cache().removeAllTextures();
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(cache().textureForName("held.png"), nullptr);
    ASSERT_TRUE(held);
    // After the drain and the purge, `held` is the one owner left.
    EXPECT_EQ(held->refCount(), 1u);
    EXPECT_EQ(held->width(), 4);

    // A purged name is decoded afresh, and a picture missing before is looked for again.
    writePng("held.png", 3, 3, 0x0000ffff);
    writePng("late.png", 1, 1, 0xffffffff);
    // Clears the error that the first request for late.png caused.
    resetContentErrorCount();
    Texture* again = cache().addImage("held.png");
    ASSERT_NE(again, nullptr);
    // The old texture is still alive, so the new one cannot have been given its address, and
    // different pointers do mean a fresh decode.
    EXPECT_NE(again, held.get());
    EXPECT_EQ(again->width(), 3);
    EXPECT_NE(cache().addImage("late.png"), nullptr);
    EXPECT_EQ(contentErrorCount(), 0u);
}

// Scene changes keep what fits in the budget: the most recently asked for of the unheld
// pictures stay decoded, held ones stay whatever the budget, the rest are forgotten.
TEST_F(TextureCacheTest, ReleasingUnusedKeepsTheLatestUnheldWithinTheBudget) {
    const std::size_t saved = cache().budget();
    for (const char* name : {"old.png", "recent.png", "held.png"})
        writePng(name, 32, 32, 0x808080ff);  // 4 kB each
    Texture* old = cache().addImage("old.png");
    cache().addImage("recent.png");
    RefPtr<Texture> held = cache().addImage("held.png");
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(cache().addImage("old.png"), old);  // asked for again: now the latest
    const std::uint64_t decodes = cache().decodeCount();
    EXPECT_EQ(cache().bytes(), 3u * 4096);

    cache().setBudget(3u * 4096);  // everything fits
    cache().releaseUnused();
    EXPECT_EQ(cache().size(), 3u);

    cache().setBudget(2u * 4096);  // the held one and one more
    cache().releaseUnused();
    EXPECT_EQ(cache().textureForName("old.png"), old);
    EXPECT_EQ(cache().textureForName("recent.png"), nullptr);
    EXPECT_EQ(cache().textureForName("held.png"), held.get());

    cache().setBudget(0);
    cache().releaseUnused();
    EXPECT_EQ(cache().textureForName("old.png"), nullptr);
    EXPECT_EQ(cache().textureForName("held.png"), held.get());
    EXPECT_EQ(cache().bytes(), 4096u);
    EXPECT_EQ(cache().decodeCount(), decodes);

    // Forgotten pictures are decoded afresh, and a missing one is looked for again.
    resetContentErrorCount();
    EXPECT_NE(cache().addImage("recent.png"), nullptr);
    EXPECT_EQ(cache().decodeCount(), decodes + 1);
    EXPECT_EQ(cache().addImage("missing.png"), nullptr);
    EXPECT_EQ(contentErrorCount(), 1u);
    cache().setBudget(saved);
}

// A decode that takes the cache over its budget makes room by forgetting unheld pictures.
TEST_F(TextureCacheTest, ADecodeOverTheBudgetForgetsTheLongestUnused) {
    const std::size_t saved = cache().budget();
    cache().setBudget(2u * 4096);
    for (const char* name : {"a.png", "b.png", "c.png"})
        writePng(name, 32, 32, 0x808080ff);
    cache().addImage("a.png");
    cache().addImage("b.png");
    AutoreleasePool::instance().drain();
    cache().addImage("c.png");
    EXPECT_EQ(cache().textureForName("a.png"), nullptr);
    EXPECT_NE(cache().textureForName("b.png"), nullptr);
    EXPECT_NE(cache().textureForName("c.png"), nullptr);
    cache().setBudget(saved);
}

// A picture asked for with a fit is decoded to it, and again when asked with another fit.
TEST_F(TextureCacheTest, APictureIsDecodedToItsFit) {
    writePng("sheet.png", 40, 30, 0x336699ff);
    PictureFit corner;
    corner.keepWidth = corner.keepHeight = 20;
    Texture* tiles = cache().addImage("sheet.png", corner);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->width(), 20);
    EXPECT_EQ(tiles->height(), 20);
    EXPECT_EQ(topLeftPixel(tiles), 0x336699ffu);
    EXPECT_EQ(cache().addImage("sheet.png", corner), tiles);
    PictureFit small;
    small.maxWidth = 10;
    small.maxHeight = 10;
    Texture* reduced = cache().addImage("sheet.png", small);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->width(), 10);
    EXPECT_EQ(reduced->height(), 10);
}
