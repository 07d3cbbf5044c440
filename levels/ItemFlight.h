// The flight of a picked picture in levels 2 and 3: a copy of it leaves its cell in the side
// panel and travels, growing or shrinking, onto the part of the stage it will dress.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}  // namespace engine

namespace itemFlight {

// Flies a new sprite showing `picture` from `from` to `to` across `layer` (both ends taken into
// the layer's own space), ending at `endScale`; on arrival runs `landed` and removes the sprite.
// A missing end flies nothing and never lands.
void flyPicture(engine::Node* layer, const std::string& picture, engine::Node* from,
                engine::Node* to, float endScale, std::function<void()> landed);

}  // namespace itemFlight
