// The scene file cache and building node trees from definitions.
#include "engine/studio/SceneFile.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Button.h"
#include "engine/studio/Skeleton.h"
#include "engine/studio/Timeline.h"

namespace engine {

namespace {

// Parsed files by the name they were asked for; null for a file that cannot be used.
std::unordered_map<std::string, std::shared_ptr<const SceneFileDef>>& cache() {
    // Made on the first call and shared by all loads. The key is the name exactly as asked for, so
    // two spellings of one path are read and kept separately.
    static std::unordered_map<std::string, std::shared_ptr<const SceneFileDef>> files;
    return files;
}

// Reads and parses one file without touching the cache. A file with no text or no usable JSON
// object gives null; one with only field problems still gives a definition, and its problems go
// out joined by "; " as a single report.
std::shared_ptr<const SceneFileDef> readFile(const std::string& file) {
    std::optional<std::string> text = FileUtils::instance().readText(file);
    if (!text) {
        reportContentError("scene file", file + " not found");
        return nullptr;
    }
    std::string error;
    std::vector<std::string> problems;
    std::optional<SceneFileDef> def = parseSceneFile(*text, file, &error, &problems);
    if (!def) {
        reportContentError("scene file", error);
        return nullptr;
    }
    if (!problems.empty()) {
        std::string joined;
        for (const std::string& problem : problems)
            joined += (joined.empty() ? "" : "; ") + problem;
        reportContentError("scene file", joined);
    }
    return std::make_shared<const SceneFileDef>(std::move(*def));
}

// How deep files may nest in one another. Each level costs stack, and a chain of thousands
// would overflow it; real scenes nest a handful.
constexpr std::size_t kMaxNesting = 64;

// Builds node trees, following nested files; `nesting` holds the files being built, so a file
// that includes itself is caught instead of recursing for ever.
class Builder {
public:
    // Builds one file's tree, for the outermost file and for each nested one alike. Every failure
    // answers an empty node, because the caller adds the result to a parent or hands it out
    // without a null test.
    Node* buildFile(const std::string& file) {
        // The size counts the files already being built, so 64 can be open at once and the next
        // one is refused. It also means front() and back() have elements to read.
        if (nesting_.size() >= kMaxNesting) {
            reportContentError("scene file", nesting_.front() + " > ... > " + nesting_.back() +
                                                 " > " + file + ": files nest more than " +
                                                 std::to_string(kMaxNesting) + " deep");
            return Node::create();
        }
        // Only files still being built are compared. With "a" nesting "b" and "b" nesting "a", the
        // second "a" is caught and the message reads "a > b > a".
        if (std::find(nesting_.begin(), nesting_.end(), file) != nesting_.end()) {
            std::string chain;
            for (const std::string& f : nesting_)
                chain += f + " > ";
            reportContentError("scene file", chain + file + ": a file cannot include itself");
            return Node::create();
        }
        // This local pointer keeps the definition alive while build() walks it by reference,
        // whatever happens to the cache meanwhile.
        std::shared_ptr<const SceneFileDef> def = SceneFile::definition(file);
        if (!def)
            return Node::create();
        // The name is on the list only while its own tree is built, so two sibling entries may
        // nest the same file.
        nesting_.push_back(file);
        Node* root = build(def->root);
        nesting_.pop_back();
        return root;
    }

private:
    // Makes the node, sets its properties, then builds the children depth first. For a file entry
    // make() has already finished the nested tree, so apply() overrides the nested root, and
    // children in the definition would be added after the nested ones.
    Node* build(const NodeDef& def) {
        Node* node = make(def);
        apply(def, node);
        for (const NodeDef& child : def.children) {
            Node* made = build(child);
            // The order is read back from the finished node rather than from the entry, so a
            // nested file's root keeps its own z when the outer entry gives none.
            node->addChild(made, made->localZOrder());
        }
        return node;
    }

    // Creates the node and handles what only its type has; the properties common to all types are
    // left to apply().
    Node* make(const NodeDef& def) {
        switch (def.type) {
            case NodeType::Node:
                return Node::create();
            case NodeType::Sprite: {
                Sprite* sprite =
                    def.picture.empty() ? Sprite::createEmpty() : Sprite::create(def.picture);
                if (def.textureRect)
                    sprite->setTextureRect(*def.textureRect);
                return sprite;
            }
            case NodeType::Particle:
                return def.file.empty()
                           ? ParticleSystem::createWithSettings(ParticleSettings::empty())
                           : ParticleSystem::create(def.file);
            case NodeType::Button: {
                Button* button =
                    Button::create(def.picture, def.pressedPicture, def.disabledPicture);
                // Set from the definition without looking at kFieldEnabled, as the definition's
                // default is already true.
                button->setEnabled(def.enabled);
                return button;
            }
            case NodeType::Bone:
                return Bone::create();
            case NodeType::File:
                // Recursion into the nested file goes through buildFile(), so the depth and cycle
                // checks apply at each level.
                return def.file.empty() ? Node::create() : buildFile(def.file);
        }
        return Node::create();
    }

    // Sets the properties the entry gives; the rest keep the node's own (or the nested root's).
    static void apply(const NodeDef& def, Node* node) {
        // Works from the bits, not from the values: an entry that gives position [0, 0] moves a
        // nested root to the origin, while one that gives no position leaves it where its own file
        // put it.
        std::uint32_t given = def.given;
        if (given & kFieldName)
            node->setName(def.name);
        if (given & kFieldAnchor)
            node->setAnchorPoint(def.anchor);
        if (given & kFieldSize)
            node->setContentSize(def.size);
        if (given & kFieldPosition)
            node->setPosition(def.position);
        if (given & kFieldScale)
            node->setScale(def.scale.x, def.scale.y);
        if (given & kFieldRotation)
            node->setRotation(def.rotation);
        if (given & kFieldVisible)
            node->setVisible(def.visible);
        // The parser accepts only 0 to 255, so the cast to a byte loses nothing.
        if (given & kFieldOpacity)
            node->setOpacity(static_cast<std::uint8_t>(def.opacity));
        if (given & kFieldZ)
            node->setLocalZOrder(def.z);
        if (given & kFieldTag)
            node->setTag(def.tag);
    }

    std::vector<std::string> nesting_;
};

}  // namespace

std::shared_ptr<const SceneFileDef> SceneFile::definition(const std::string& file) {
    auto& files = cache();
    auto it = files.find(file);
    if (it != files.end())
        return it->second;
    std::shared_ptr<const SceneFileDef> def = readFile(file);
    // A null is stored as well, so a failed file is neither read nor reported again on the next
    // request.
    files.emplace(file, def);
    return def;
}

Node* SceneFile::createNode(const std::string& file) {
    // A new Builder for each call starts with an empty list of open files.
    return Builder().buildFile(file);
}

Timeline* SceneFile::createTimeline(const std::string& file) {
    std::shared_ptr<const SceneFileDef> def = definition(file);
    // The timeline shares the file's definitions; the alias keeps the whole file alive.
    std::shared_ptr<const TimelineDef> timeline =
        def ? std::shared_ptr<const TimelineDef>(def, &def->timeline) : nullptr;
    // An unusable file passes a null definition along with its name.
    return Timeline::create(std::move(timeline), file);
}

void SceneFile::purgeCache() {
    // Timelines made earlier hold their own share of the definition and are not affected.
    cache().clear();
}

std::size_t SceneFile::cachedCount() {
    return cache().size();
}

}  // namespace engine
