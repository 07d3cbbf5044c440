// Bones: finding them by name and swapping the skin they show.
#include "engine/studio/Skeleton.h"

#include <deque>

#include "engine/base/ContentError.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Swaps the pictures a bone shows and finds bones in a node tree. skins() rebuilds its list from
// the direct children on each call, and both shownSkin() and showSkin() start from that list, so
// no stored copy can go stale. findBone() stands apart: it searches the nodes below a root for a
// bone to work on.
Bone* Bone::create() {
    return createNode<Bone>();
}

std::vector<Sprite*> Bone::skins() const {
    std::vector<Sprite*> found;
    for (Node* child : children()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            found.push_back(sprite);
    }
    return found;
}

Sprite* Bone::shownSkin() const {
    for (Sprite* skin : skins()) {
        if (skin->isVisible())
            return skin;
    }
    return nullptr;
}

void Bone::showSkin(const std::string& picture) {
    std::vector<Sprite*> all = skins();
    Sprite* chosen = nullptr;
    for (Sprite* skin : all) {
        if (skin->pictureName() == picture) {
            chosen = skin;
            break;
        }
    }
    // Reusing the front skin keeps the bone from growing with each new picture: skins a and b,
    // asked for c, become c and b.
    if (!chosen && !all.empty()) {
        chosen = all.front();
        chosen->setTexture(picture);
    }
    if (!chosen) {
        chosen = Sprite::create(picture);
        addChild(chosen);
        all.push_back(chosen);
    }
    for (Sprite* skin : all)
        skin->setVisible(skin == chosen);
}

Bone* findBone(Node* root, std::string_view name) {
    if (!root)
        return nullptr;
    std::deque<Node*> queue(root->children().begin(), root->children().end());
    while (!queue.empty()) {
        Node* node = queue.front();
        queue.pop_front();
        if (auto* bone = dynamic_cast<Bone*>(node); bone && bone->name() == name)
            return bone;
        // Children join behind the nodes already waiting, so a shallow bone wins over a deeper one
        // of the same name.
        queue.insert(queue.end(), node->children().begin(), node->children().end());
    }
    std::string owner = root->name().empty() ? "(unnamed node)" : "\"" + root->name() + "\"";
    reportContentError("bone", "no bone \"" + std::string(name) + "\" below " + owner);
    return nullptr;
}

}  // namespace engine
