// The parsed form of a scene file: node entries, clips and keyed tracks, before anything is made.
//
// Parsing turns the JSON text into these small structs, each starting from its defaults; the
// loader (SceneFile.h) keeps them per file name and builds node trees and timelines from them.
// The format is described in content/README.md.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class NodeType { Node, Sprite, Particle, Button, Bone, File };

// Which properties an entry gives. Only these are set on the node made from it, so the rest
// keep the node class's own defaults, and a nested file's entry overrides only these on the
// nested root.
enum NodeField : std::uint32_t {
    kFieldName = 1u << 0,
    kFieldPosition = 1u << 1,
    kFieldAnchor = 1u << 2,
    kFieldSize = 1u << 3,
    kFieldScale = 1u << 4,
    kFieldRotation = 1u << 5,
    kFieldVisible = 1u << 6,
    kFieldOpacity = 1u << 7,
    kFieldZ = 1u << 8,
    kFieldTag = 1u << 9,
    kFieldEnabled = 1u << 10,
};

// One entry of the node tree.
struct NodeDef {
    NodeType type = NodeType::Node;
    std::string name;
    Vec2 position;                    // design points, in the parent's space
    Vec2 anchor;                      // fraction of the size
    Size size;                        // design points
    Vec2 scale{1, 1};                 // x and y
    float rotation = 0;               // degrees, clockwise
    bool visible = true;              //
    int opacity = 255;                // 0..255
    int z = 0;                        // local z order among the siblings
    int tag = -1;                     //
    std::string picture;              // sprite picture; a button's normal picture
    std::optional<Rect> textureRect;  // sprites: texture pixels, origin top left
    std::string pressedPicture;       // buttons
    std::string disabledPicture;      // buttons
    bool enabled = true;              // buttons
    std::string file;                 // particle file, or the nested scene file
    std::uint32_t given = 0;          // NodeField bits of the properties the entry gives
    std::vector<NodeDef> children;
};

enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, Picture, Z };

// The curve of the stretch from one key to the next: progress 0..1 in, progress out.
using KeyCurve = float (*)(float);

// A value at a frame. Position and scale use both numbers, rotation, opacity and z the first;
// visible uses `flag`, picture `picture`.
struct KeyDef {
    int frame = 0;
    float value[2] = {0, 0};
    bool flag = false;
    std::string picture;
    KeyCurve curve = nullptr;  // null: linear
};

struct TrackDef {
    std::string node;               // path of names below the timeline's node; "" is the node
    std::vector<std::string> path;  // `node` split at '/'
    TrackProperty property = TrackProperty::Position;
    std::vector<KeyDef> keys;  // at least one, in frame order
};

// A clip: frames `start` to `end`, both included.
struct ClipDef {
    int start = 0;
    int end = 0;
};

struct TimelineDef {
    float fps = 60;
    int duration = 0;  // the last frame: the file's "duration", else the latest key
    std::map<std::string, ClipDef> clips;
    std::vector<TrackDef> tracks;
};

struct SceneFileDef {
    std::string fileName;
    NodeDef root;
    TimelineDef timeline;
};

// Parses the JSON text of a scene file; `fileName` only labels messages.
//
// Malformed JSON, or a top level that is not an object, answers nullopt with one line in
// `error`: "<file>:<line>: <parser message>". Anything else that is wrong (an unknown property,
// a value of the wrong type or out of range, a track or clip that cannot be used) is described
// in `problems`, one line each naming the entry, and left out: the rest of the file loads.
std::optional<SceneFileDef> parseSceneFile(const std::string& text, const std::string& fileName,
                                           std::string* error, std::vector<std::string>* problems);

// The name a file's content uses for a node type ("node", "sprite", ...).
const char* nodeTypeName(NodeType type);
const char* trackPropertyName(TrackProperty property);

}  // namespace engine
