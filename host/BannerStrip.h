// The strip that stands for the Java stand-in's banner across the top of the game's window,
// labelled as an ad (the picture host/adLabel.png).
#pragma once

#include "engine/base/Geometry.h"

struct SDL_Renderer;

namespace host {

class DesktopJavaPart;

// Draws the strip over a frame of `pixels` while `javaPart` shows a banner; nothing otherwise.
void drawBannerStrip(const DesktopJavaPart& javaPart, SDL_Renderer* renderer, engine::Size pixels);

}  // namespace host
