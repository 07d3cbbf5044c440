// The banner strip: a yellow band with a frame, as high as the banner the stand-in reported, with
// an "Ad" label at its left so that it reads as an advertisement.
#include "host/BannerStrip.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "engine/io/FileUtils.h"
#include "host/DesktopJavaPart.h"

namespace host {

namespace {

constexpr const char* kLabelPicture = "host/adLabel.png";

// The label's picture, loaded once; null (no label) when the asset is missing.
SDL_Surface* labelPicture() {
    static SDL_Surface* picture = [] {
        std::string path = engine::FileUtils::instance().fullPathForFilename(kLabelPicture);
        return path.empty() ? nullptr : IMG_Load(path.c_str());
    }();
    return picture;
}

// The label at the strip's left, a little under the strip's height. A texture of its own each
// frame: the renderer drawn onto may be made anew (a software window after a resize), and the
// label is small.
void drawLabel(SDL_Renderer* renderer, const SDL_Rect& strip) {
    SDL_Surface* picture = labelPicture();
    if (!picture || picture->h <= 0 || strip.h < 8)
        return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    if (!texture)
        return;
    int height = strip.h * 3 / 5;
    int width = picture->w * height / picture->h;
    SDL_Rect place{strip.x + strip.h / 4, strip.y + (strip.h - height) / 2, width, height};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, texture, nullptr, &place);
    SDL_DestroyTexture(texture);
}

}  // namespace

void drawBannerStrip(const DesktopJavaPart& javaPart, SDL_Renderer* renderer, engine::Size pixels) {
    if (!javaPart.bannerShown())
        return;
    SDL_Rect strip{0, 0, static_cast<int>(pixels.width), javaPart.bannerHeight()};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 250, 210, 60, 255);
    SDL_RenderFillRect(renderer, &strip);
    // The frame's inset follows the strip, so a phone's 32 px banner keeps room inside.
    int inset = strip.h >= 40 ? 8 : strip.h / 6;
    SDL_Rect inner{inset, inset, strip.w - 2 * inset, strip.h - 2 * inset};
    SDL_SetRenderDrawColor(renderer, 60, 60, 60, 255);
    SDL_RenderDrawRect(renderer, &inner);
    drawLabel(renderer, strip);
}

}  // namespace host
