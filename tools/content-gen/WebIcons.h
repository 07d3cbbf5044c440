// The web page's icons (app icons, the maskable icon, touch icon, favicon) and its other page
// pictures, composed from the game's own pictures by the recipes of content/web-icons.json.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace contentgen {

// One layer of a design: a picture of the asset folder fitted into a box given in fractions of
// the icon ([x, y, width, height]), kept in proportion, whole inside the box ("contain") or
// covering it ("cover"), centred.
struct IconLayer {
    std::string picture;
    double box[4] = {0, 0, 1, 1};
    bool cover = false;
};

struct IconRecipe {
    std::string file;  // ".png", or ".ico" (a PNG inside an icon file)
    int width = 0;
    int height = 0;
    std::vector<IconLayer> layers;  // bottom first
};

// Reads the recipes; every fault is an error line naming the entry.
std::vector<IconRecipe> loadIconManifest(const std::filesystem::path& manifest,
                                         std::vector<std::string>& errors);

// Draws each recipe from the pictures under `pictureRoot` (the generated asset folder) into
// `outDir`. A file whose bytes would not change is left alone. Adds what it wrote to `written`
// and each fault (a missing picture, a failed write) to `errors`.
void makeWebIcons(const std::vector<IconRecipe>& recipes, const std::filesystem::path& pictureRoot,
                  const std::filesystem::path& outDir, std::vector<std::string>& written,
                  std::vector<std::string>& errors);

}  // namespace contentgen
