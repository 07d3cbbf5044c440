// Submitting a draw list: clear, batches through SDL_RenderGeometry, the fade overlay.
#include "engine/render/SubmitFrame.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "engine/scene/DrawList.h"

namespace engine::detail {

// The draw list's vertices go to SDL without copying.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

void submitFrame(SDL_Renderer* renderer, const DrawList& list, float fadeOverlay,
                 const TextureLookup& textureFor) {
    // Flat-colour geometry and the overlay blend by the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    const auto& vertices = list.vertices();
    const auto& indices = list.indices();
    const auto* sdlVertices = reinterpret_cast<const SDL_Vertex*>(vertices.data());
    int vertexCount = static_cast<int>(vertices.size());
    for (const DrawBatch& batch : list.batches()) {
        SDL_Texture* texture = nullptr;
        if (batch.texture) {
            texture = textureFor(batch.texture);
            if (!texture)
                continue;  // a picture without pixels draws nothing rather than a flat block
        }
        SDL_RenderGeometry(renderer, texture, sdlVertices, vertexCount,
                           indices.data() + batch.firstIndex, static_cast<int>(batch.indexCount));
    }

    if (fadeOverlay > 0) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0,
                               static_cast<Uint8>(std::min(fadeOverlay, 1.0f) * 255.0f + 0.5f));
        SDL_RenderFillRect(renderer, nullptr);
    }
}

}  // namespace engine::detail
