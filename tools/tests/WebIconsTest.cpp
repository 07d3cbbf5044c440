// The page's icons: layers composed from the generated pictures, the favicon inside an .ico,
// files left alone when unchanged, and the faults of a bad icon manifest.
#include <SDL.h>
#include <SDL_image.h>

#include <set>

#include "TempContent.h"
#include "tools/content-gen/Manifest.h"
#include "tools/content-gen/WebIcons.h"

namespace contentgen::test {

namespace {

class WebIcons : public TempContent {
protected:
    std::vector<IconRecipe> load(const std::string& text, std::vector<std::string>& errors) {
        write(kWebIconManifest, text);
        return loadIconManifest(content_ / kWebIconManifest, errors);
    }
    std::filesystem::path icons() const { return root_ / "icons"; }
};

// The pixel at (x, y) of a PNG file, as 0xRRGGBB.
unsigned pixelAt(const std::filesystem::path& png, int x, int y, int* width = nullptr) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded)
        return 0xdeadbeef;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + 4 * x;
    unsigned colour = p[0] << 16 | p[1] << 8 | p[2];
    if (width)
        *width = rgba->w;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return colour;
}

// Which of red or blue a pixel is (the placeholders are shaded a little from top to bottom).
std::string hue(unsigned colour) {
    unsigned r = colour >> 16 & 0xff, g = colour >> 8 & 0xff, b = colour & 0xff;
    return r > 180 && g < 60 && b < 60 ? "red" : b > 180 && r < 60 && g < 60 ? "blue" : "other";
}

}  // namespace

TEST_F(WebIcons, LayersAreFittedIntoTheirBoxesAndTheFaviconIsAnIcoHoldingAPng) {
    writePictures(
        R"({"file": "a.png", "size": [40, 20], "color": "#ff0000", "shape": "rect", "label": "", "outline": "none"},
           {"file": "b.png", "size": [40, 20], "color": "#0000ff", "shape": "rect", "label": "", "outline": "none"})");
    ASSERT_TRUE(run().errors.empty());
    std::vector<std::string> errors, written;
    auto recipes = load(R"({"designs": {"two": [
        {"picture": "a.png", "fit": "cover"},
        {"picture": "b.png", "box": [0.5, 0.5, 0.5, 0.5]}]},
      "icons": [{"file": "icon.png", "size": [64, 64], "design": "two"},
                {"file": "favicon.ico", "size": [16, 16], "design": "two"}]})",
                        errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    makeWebIcons(recipes, out_, icons(), written, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    EXPECT_EQ(written, (std::vector<std::string>{"icon.png", "favicon.ico"}));

    int width = 0;
    // Cover: the red picture fills the whole square (its sides cut off); contain: the blue one
    // is 32 x 16 in the lower right quarter, centred, so red shows above and below it.
    EXPECT_EQ(hue(pixelAt(icons() / "icon.png", 2, 2, &width)), "red");
    EXPECT_EQ(width, 64);
    EXPECT_EQ(hue(pixelAt(icons() / "icon.png", 48, 48)), "blue");
    EXPECT_EQ(hue(pixelAt(icons() / "icon.png", 48, 34)), "red");

    std::string ico = read(icons() / "favicon.ico");
    ASSERT_GT(ico.size(), 30u);
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
    EXPECT_EQ(ico[6], 16);                    // width
    EXPECT_EQ(ico.substr(22, 4), "\x89PNG");  // the PNG after the one directory entry

    // The same recipes again: nothing is rewritten.
    written.clear();
    makeWebIcons(recipes, out_, icons(), written, errors);
    EXPECT_TRUE(written.empty());
}

TEST_F(WebIcons, BadRecipesAreListedWithWhereAndWhatAndAMissingPictureIsAnError) {
    std::vector<std::string> errors;
    auto recipes = load(R"({"designs": {"d": [
        {"picture": "a.png", "box": [0, 0, 0, 1]},
        {"picture": "b.png", "fit": "stretch"},
        {"picture": "c.jpg"},
        {"picture": "d.png", "colour": "#fff"}]},
      "icons": [{"file": "x.gif", "size": [8, 8], "design": "d"},
                {"file": "y.png", "design": "d"},
                {"file": "z.png", "size": [8, 8], "design": "none"},
                {"file": "ok.png", "size": [8, 8], "design": "d"}]})",
                        errors);
    std::string all = joined(errors);
    for (const char* expected : {"layer 1: \"box\"", "layer 2: \"fit\"", "layer 3: \"picture\"",
                                 "layer 4: unknown field \"colour\"", "entry 1: the file name",
                                 "entry 2: has no \"size\"", "entry 3: \"design\""})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].layers.size(), 0u);  // every layer of "d" was faulty

    errors.clear();
    std::vector<std::string> written;
    IconRecipe missing{"m.png", 8, 8, {IconLayer{"nowhere.png"}}};
    makeWebIcons({missing}, out_, icons(), written, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nowhere.png"), std::string::npos);
    EXPECT_TRUE(written.empty());
}

TEST(ProjectWebIcons, ReadWithoutErrorsAndDrawOnlyPicturesTheManifestsMake) {
    std::vector<std::string> errors;
    auto recipes =
        loadIconManifest(std::filesystem::path(PROJECT_CONTENT_DIR) / kWebIconManifest, errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    Manifests manifests = loadManifests(PROJECT_CONTENT_DIR, errors);
    std::set<std::string> pictures;
    for (const auto& picture : manifests.pictures)
        pictures.insert(picture.file);
    std::set<std::string> files;
    for (const IconRecipe& recipe : recipes) {
        files.insert(recipe.file);
        EXPECT_FALSE(recipe.layers.empty()) << recipe.file;
        for (const IconLayer& layer : recipe.layers)
            EXPECT_TRUE(pictures.count(layer.picture)) << recipe.file << ": " << layer.picture;
    }
    // What the page's head, its app manifest and its service worker name.
    for (const char* file : {"favicon.ico", "apple-touch-icon.png", "icon-192.png", "icon-512.png",
                             "icon-maskable-512.png", "turn-phone.png"})
        EXPECT_TRUE(files.count(file)) << file;
}

}  // namespace contentgen::test
