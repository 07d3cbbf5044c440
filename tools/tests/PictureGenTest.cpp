// Placeholder pictures: size from the manifest, each shape where it should be, labels drawn
// when the font is there and left out when it is not.
#include <SDL.h>
#include <SDL_image.h>

#include "TempContent.h"

namespace contentgen::test {

namespace {

// Judges generated pictures by their decoded pixels instead of by their file bytes. Each test
// writes manifest entries, runs the generator, loads the PNG from the output folder into a Loaded,
// then probes alpha at chosen points or compares whole pixel vectors. Writing, running and loading
// have to come in that order, since the steps pass data only through the fixture's temporary
// folders. A picture that cannot be loaded comes back as 0 by 0 with no pixels.
struct Loaded {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // RGBA32, byte order R G B A in memory
    // Rows are stored without padding, so (30, 20) in a picture 60 wide is element 20 * 60 + 30 =
    // 1230. Nothing checks the range: x must be below width and y below height.
    std::uint8_t alpha(int x, int y) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pixels[y * width + x]);
        return bytes[3];
    }
};

Loaded loadPng(const std::filesystem::path& path) {
    Loaded loaded;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw)
        return loaded;
    // A PNG may decode to a palette or to RGB without alpha; converting gives one layout to probe.
    // The result is a new surface, so raw can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    loaded.width = rgba->w;
    loaded.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // pitch counts bytes and may exceed w * 4, hence the byte pointer and the copy row by row,
        // which drops any padding.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch);
        loaded.pixels.insert(loaded.pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return loaded;
}

struct ShapeCase {
    const char* shape;
    bool centreOpaque;
    bool cornerOpaque;
};

}  // namespace

using PictureShapes = TempContent;

TEST_F(PictureShapes, EachShapeHasTheManifestSizeAndCoversWhatItShould) {
    const ShapeCase cases[] = {
        {"rect", true, true},        {"roundrect", true, false},   {"circle", true, false},
        {"ellipse", true, false},    {"star", true, false},        {"heart", true, false},
        {"arrow-left", true, false}, {"arrow-right", true, false}, {"arrow-up", true, false},
        {"arrow-down", true, false}, {"frame", false, true},       {"none", false, false},
    };
    std::string entries;
    for (const ShapeCase& c : cases) {
        if (!entries.empty())
            entries += ",";
        // 60 by 40 is not square, so swapped sides would fail the size check. The empty label
        // keeps text away from the centre pixel.
        entries += std::string("{\"file\": \"") + c.shape +
                   ".png\", \"size\": [60, 40], \"shape\": \"" + c.shape + "\", \"label\": \"\"}";
    }
    writePictures(entries);
    Report report = run();
    ASSERT_TRUE(report.errors.empty()) << joined(report.errors);

    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        Loaded png = loadPng(out_ / (std::string(c.shape) + ".png"));
        // Fatal on purpose: after a failed load the width is 0, and the alpha probes below would
        // index an empty vector.
        ASSERT_EQ(png.width, 60);
        ASSERT_EQ(png.height, 40);
        EXPECT_EQ(png.alpha(30, 20) == 255, c.centreOpaque);
        EXPECT_EQ(png.alpha(0, 0) > 0, c.cornerOpaque);
    }
}

TEST_F(PictureShapes, AFrameIsABandAlongTheEdgeOfItsLineWidth) {
    writePictures(
        R"({"file": "frame.png", "size": [200, 100], "shape": "frame", "lineWidth": 10})");
    ASSERT_TRUE(run().errors.empty());
    Loaded png = loadPng(out_ / "frame.png");
    EXPECT_EQ(png.alpha(0, 50), 255);
    // With a line width of 10 the band covers columns 0 to 9, so 8 is inside and 12 is in the
    // hole.
    EXPECT_EQ(png.alpha(8, 50), 255);
    EXPECT_EQ(png.alpha(12, 50), 0);
    // Within 10 of both the right edge at 200 and the bottom edge at 100.
    EXPECT_EQ(png.alpha(195, 95), 255);
}

TEST_F(PictureShapes, AlphaScalesTheWholePicture) {
    writePictures(R"({"file": "glass.png", "size": [20, 20], "shape": "rect", "alpha": 0.5})");
    ASSERT_TRUE(run().errors.empty());
    // 0.5 * 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(loadPng(out_ / "glass.png").alpha(10, 10), 128, 1);
}

TEST_F(PictureShapes, LabelIsDrawnWithTheFontAndLeftOutWithoutIt) {
    writePictures(R"({"file": "plain.png", "size": [96, 96], "color": "#3b7dd8", "label": ""},
                     {"file": "home.png", "size": [96, 96], "color": "#3b7dd8", "label": "home"})");
    ASSERT_TRUE(run().errors.empty());
    Loaded plain = loadPng(out_ / "plain.png");
    Loaded labelled = loadPng(out_ / "home.png");
    ASSERT_EQ(plain.pixels.size(), labelled.pixels.size());
    // Counts differing pixels; the threshold of 200 is about 2 percent of 96 * 96 = 9216.
    int changed = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        changed += plain.pixels[i] != labelled.pixels[i];
    EXPECT_GT(changed, 200) << "the label should cover a good part of the button";

    // Without any font the picture is still made, simply without text.
    std::filesystem::remove_all(out_);
    Report report = run({"/nonexistent/DejaVuSans-Bold.ttf"});
    ASSERT_TRUE(report.errors.empty()) << joined(report.errors);
    EXPECT_FALSE(report.labels);
    // The old output was deleted, so this home.png comes from the second run, while plain is still
    // held in memory. Exact equality means a skipped label leaves no trace.
    EXPECT_EQ(loadPng(out_ / "home.png").pixels, plain.pixels);
}

}  // namespace contentgen::test
