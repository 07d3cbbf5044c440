// Drawing a picture recipe and writing it as a PNG.
#pragma once

#include <filesystem>
#include <string>

#include "tools/content-gen/Image.h"
#include "tools/content-gen/LabelFont.h"
#include "tools/content-gen/Recipes.h"

namespace contentgen {

// The recipe's shape with its fill, border and label, then the recipe's overall alpha.
Image renderPicture(const PictureRecipe& recipe, LabelFont& font);

// Writes `image` as a PNG file. Returns false and sets `error` on failure.
bool savePng(const Image& image, const std::filesystem::path& path, std::string& error);

}  // namespace contentgen
