// Handing a finished draw list to an SDL renderer: how a window with an accelerated renderer
// draws (software frames go through PixmanCanvas instead; the benchmarks keep SDL's software
// renderer on it as the yardstick).
#pragma once

#include <functional>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class DrawList;
class Texture;

namespace detail {

// The renderer's copy of a texture, or null to skip the batch.
using TextureLookup = std::function<SDL_Texture*(Texture*)>;

// Clears to black, draws `list` batch by batch (null texture: flat colour) with alpha
// blending, then covers everything with black at `fadeOverlay` (0..1). Does not present.
void submitFrame(SDL_Renderer* renderer, const DrawList& list, float fadeOverlay,
                 const TextureLookup& textureFor);

}  // namespace detail
}  // namespace engine
