// Placeholder pictures: anti-aliased shape, a gentle top-to-bottom shade so buttons read as
// buttons, a border, the label; saved through SDL_image.
#include "tools/content-gen/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "tools/content-gen/Shapes.h"

namespace contentgen {

namespace {

// Draws a recipe into an image and saves images as PNG. renderPicture works from back to front:
// the shape with its shading and border, then the label, then the overall alpha. drawShape colours
// each pixel from its signed distance to the shape's edge, negative inside, using shade for the
// row's fill and mix for the border.
Rgba shade(Rgba color, double factor) {
    auto scale = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(v * factor + 0.5, 0.0, 255.0));
    };
    return Rgba{scale(color.r), scale(color.g), scale(color.b), color.a};
}

// Goes from a at t = 0 to b at t = 1; the added 0.5 rounds, so halfway from 0 to 255 is 128.
Rgba mix(Rgba a, Rgba b, float t) {
    auto lerp = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(x + (y - x) * t + 0.5f);
    };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

void drawShape(Image& image, const PictureRecipe& recipe) {
    if (recipe.shape == Shape::None)
        return;
    ShapeOutline outline(recipe.shape, recipe.width, recipe.height, recipe.lineWidth);
    bool frame = recipe.shape == Shape::Frame;
    // A frame is itself a line of lineWidth in the main colour, so it gets no second border.
    bool bordered = recipe.outline && recipe.lineWidth > 0 && !frame;
    for (int y = 0; y < recipe.height; ++y) {
        // At a height of 100 the factor falls from 1.099 in the top row to 0.901 in the bottom
        // one.
        double light = frame ? 1.0 : 1.1 - 0.2 * (y + 0.5) / recipe.height;
        Rgba fill = shade(recipe.color, light);
        for (int x = 0; x < recipe.width; ++x) {
            double d = outline.distance({x + 0.5, y + 0.5});
            // A pixel centre on the edge is half covered; half a pixel further in is full, half a
            // pixel out is nothing.
            float coverage = static_cast<float>(std::clamp(0.5 - d, 0.0, 1.0));
            if (coverage <= 0)
                continue;
            Rgba color = fill;
            if (bordered) {
                // The same ramp moved inwards by lineWidth: with 4, a distance of -2 is pure
                // outline and -4.5 pure fill. Mixing before the single blend keeps the fill from
                // showing at the outer edge.
                float inner =
                    static_cast<float>(std::clamp(0.5 - (d + recipe.lineWidth), 0.0, 1.0));
                color = mix(*recipe.outline, fill, inner);
            }
            image.blend(x, y, color, coverage);
        }
    }
}

}  // namespace

Image renderPicture(const PictureRecipe& recipe, LabelFont& font) {
    Image image(recipe.width, recipe.height);
    drawShape(image, recipe);
    drawLabel(image, recipe.label, recipe.textColor, font);
    // Applied last so that shape and label fade as one picture, without the shape showing through
    // the text.
    if (recipe.alpha < 1.0) {
        for (Rgba& px : image.pixels)
            px.a = static_cast<std::uint8_t>(px.a * recipe.alpha + 0.5);
    }
    return image;
}

bool savePng(const Image& image, const std::filesystem::path& path, std::string& error) {
    // The surface borrows the image's pixels, so freeing it leaves them alone. The pitch relies on
    // Rgba being four bytes in the order r, g, b, a.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Rgba*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace contentgen
