// Skeleton bones: nodes of a scene file whose sprite children are their skins (displays).
//
// A skeleton is an ordinary node tree from a scene file; its bones sit at any depth and are
// found by name. The game dresses a character by swapping which picture a bone shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class Bone : public Node {
public:
    static Bone* create();

    // The bone's skins: its direct sprite children, in draw order.
    std::vector<Sprite*> skins() const;
    // The first visible skin, or null.
    Sprite* shownSkin() const;

    // Shows the skin whose picture is the file `picture` and hides the bone's other skins.
    // When no skin shows that file, the first skin takes the picture and is the one shown; a
    // bone without skins gets a new skin with it. A missing picture file is a content error of
    // the texture cache and leaves an empty skin.
    void showSkin(const std::string& picture);
};

// The first bone named `name` below `root`, at any depth, breadth-first. Null when `root` is
// null or there is none (a content error "bone" naming both).
Bone* findBone(Node* root, std::string_view name);

}  // namespace engine
