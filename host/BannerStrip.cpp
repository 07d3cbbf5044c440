// The banner strip: a yellow band with a frame, as high as the banner the stand-in reported.
#include "host/BannerStrip.h"

#include <SDL.h>

#include "host/DesktopJavaPart.h"

namespace host {

void drawBannerStrip(const DesktopJavaPart& javaPart, SDL_Renderer* renderer, engine::Size pixels) {
    if (!javaPart.bannerShown())
        return;
    SDL_Rect strip{0, 0, static_cast<int>(pixels.width), javaPart.bannerHeight()};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 250, 210, 60, 255);
    SDL_RenderFillRect(renderer, &strip);
    SDL_Rect inner{8, 8, strip.w - 16, strip.h - 16};
    SDL_SetRenderDrawColor(renderer, 60, 60, 60, 255);
    SDL_RenderDrawRect(renderer, &inner);
}

}  // namespace host
