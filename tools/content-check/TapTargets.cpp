// Placing each listed tap target on its screen and comparing the boxes pair by pair.
#include "tools/content-check/TapTargets.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

namespace content_check {

namespace {

using engine::AffineTransform;
using engine::NodeDef;
using engine::NodeType;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Turns a JSON list of screens and tap targets into boxes and reports the pairs that overlap on
// the same screen. ListReader places each target either from a picture's size and position or by
// walking a node path through a scene file, then compares the boxes of that screen. nodeBox does
// the walk, applying nested files, timeline values and each node's transform on the way down.
// Picture sizes and scene files come through ContentLookup, so no file is opened here. A target
// with a fault yields no box, while the others are still compared.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    std::string s(text);
    // The zeros are cut back no further than the decimal point, so whole numbers keep theirs:
    // 12.50 becomes 12.5, and 100.00 becomes "100." and then 100.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string describeBox(const Rect& r) {
    return "[" + number(r.minX()) + ".." + number(r.maxX()) + " x " + number(r.minY()) + ".." +
           number(r.maxY()) + "]";
}

// Empty parts are dropped, so "panel//play/" gives panel and play, and an empty path gives no
// names.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

std::string joinPath(const std::vector<std::string>& names, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + names[i];
    return path;
}

// The entry as the game builds it: a nested file's root with the entry's own properties on it.
NodeDef effectiveEntry(ContentLookup& content, const NodeDef& entry, std::string* error) {
    if (entry.type != NodeType::File)
        return entry;
    const engine::SceneFileDef* nested = content.sceneFile(entry.file);
    if (!nested) {
        *error = "nested file \"" + entry.file + "\" cannot be read";
        return entry;
    }
    // Type, picture and children come from the nested root; the entry replaces a field only where
    // its given bit is set. A root at (10, 20) under an entry that gives only a scale stays at
    // (10, 20).
    NodeDef def = nested->root;
    std::uint32_t given = entry.given;
    if (given & engine::kFieldName)
        def.name = entry.name;
    if (given & engine::kFieldPosition)
        def.position = entry.position;
    if (given & engine::kFieldAnchor)
        def.anchor = entry.anchor;
    if (given & engine::kFieldSize)
        def.size = entry.size;
    if (given & engine::kFieldScale)
        def.scale = entry.scale;
    if (given & engine::kFieldRotation)
        def.rotation = entry.rotation;
    // anchorOf and sizeOf decide by these bits, so a value given on either side must still count
    // as given after the merge.
    def.given |= given;
    return def;
}

// The node class's own defaults where the entry gives nothing.
Vec2 anchorOf(const NodeDef& def) {
    if (def.given & engine::kFieldAnchor)
        return def.anchor;
    bool centred = def.type == NodeType::Sprite || def.type == NodeType::Button ||
                   def.type == NodeType::Particle;
    return centred ? Vec2{0.5f, 0.5f} : Vec2{0, 0};
}

// Tries the given size, then a sprite's texture rectangle, then the picture's size, and last the
// plain size field. Only a picture of unknown size fails, with the reason in error.
std::optional<Size> sizeOf(ContentLookup& content, const NodeDef& def, std::string* error) {
    if (def.given & engine::kFieldSize)
        return def.size;
    if (def.type == NodeType::Sprite && def.textureRect)
        return def.textureRect->size;
    if ((def.type == NodeType::Sprite || def.type == NodeType::Button) && !def.picture.empty()) {
        std::optional<Size> size = content.pictureSize(def.picture);
        if (!size)
            *error = "picture \"" + def.picture + "\" has no known size";
        return size;
    }
    return def.size;
}

// A keyed property at `frame`, the way the timeline writes it.
bool trackValue(const engine::TrackDef& track, int frame, float out[2]) {
    const std::vector<engine::KeyDef>& keys = track.keys;
    if (keys.empty())
        return false;
    // Finds the first key past the frame; the key before it is the one in force. This needs the
    // keys sorted by frame. Ahead of the first key k is 0 and the first value holds.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](int f, const engine::KeyDef& key) { return f < key.frame; });
    std::size_t k = after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
    const engine::KeyDef& from = keys[k];
    out[0] = from.value[0];
    out[1] = from.value[1];
    // Keys at frames 10 and 20 with the values 0 and 100 give t = 0.5 and, without a curve, 50 at
    // frame 15. From frame 20 on the last key holds. The key after k lies past the frame, so the
    // divisor is above zero.
    if (k + 1 < keys.size() && frame > from.frame) {
        const engine::KeyDef& to = keys[k + 1];
        float t =
            static_cast<float>(frame - from.frame) / static_cast<float>(to.frame - from.frame);
        if (from.curve)
            t = from.curve(t);
        for (int i = 0; i < 2; ++i)
            out[i] = from.value[i] + (to.value[i] - from.value[i]) * t;
    }
    return true;
}

// Writes the values of the tracks whose node path equals path onto the caller's node. A track
// without keys leaves the entry's own value, and when two tracks drive the same property the later
// one wins. Properties that do not place the node are passed over.
void applyTracks(const engine::TimelineDef& timeline, const std::string& path, int frame,
                 NodeDef& def) {
    for (const engine::TrackDef& track : timeline.tracks) {
        if (track.node != path)
            continue;
        float v[2];
        if (!trackValue(track, frame, v))
            continue;
        switch (track.property) {
            case engine::TrackProperty::Position:
                def.position = {v[0], v[1]};
                break;
            case engine::TrackProperty::Scale:
                def.scale = {v[0], v[1]};
                break;
            case engine::TrackProperty::Rotation:
                def.rotation = v[0];
                break;
            default:
                break;
        }
    }
}

// --- The list --------------------------------------------------------------------------------

class ListReader {
public:
    ListReader(const std::string& listName, ContentLookup& content)
        : listName_(listName), content_(content) {}

    std::vector<Fault> run(const std::string& text) {
        json_error_t error;
        json_t* top = json_loadb(text.data(), text.size(), 0, &error);
        json_t* screens = json_object_get(top, "screens");
        if (!top || !json_is_array(screens)) {
            fault("", top ? "has no \"screens\" array"
                          : "line " + std::to_string(error.line) + ": " + error.text);
            json_decref(top);
            return faults_;
        }
        std::size_t index;
        json_t* screen;
        json_array_foreach(screens, index, screen) {
            readScreen(screen, index);
        }
        json_decref(top);
        return faults_;
    }

private:
    void fault(const std::string& where, const std::string& what) {
        faults_.push_back({listName_, where, what});
    }

    // Reports each unknown field instead of stopping at the first. Without this a misspelt
    // "anchor" would go unnoticed and the default would be used.
    bool onlyKnownFields(json_t* object, const std::set<std::string>& known,
                         const std::string& where) {
        bool clean = true;
        const char* key;
        json_t* value;
        json_object_foreach(object, key, value) {
            if (!known.count(key)) {
                fault(where, "field \"" + std::string(key) + "\" is unknown");
                clean = false;
            }
        }
        return clean;
    }

    // A single number stands for both axes, so 2 reads as (2, 2). Null, or an array that is not
    // exactly two numbers, gives nullopt; callers put in the default for an absent field
    // themselves.
    static std::optional<Vec2> pair(json_t* value) {
        if (json_is_number(value))
            return Vec2{static_cast<float>(json_number_value(value)),
                        static_cast<float>(json_number_value(value))};
        if (!json_is_array(value) || json_array_size(value) != 2 ||
            !json_is_number(json_array_get(value, 0)) || !json_is_number(json_array_get(value, 1)))
            return std::nullopt;
        return Vec2{static_cast<float>(json_number_value(json_array_get(value, 0))),
                    static_cast<float>(json_number_value(json_array_get(value, 1)))};
    }

    void readScreen(json_t* screen, std::size_t index) {
        const char* name = json_string_value(json_object_get(screen, "screen"));
        std::string where =
            name ? "screen \"" + std::string(name) + "\"" : "screen " + std::to_string(index);
        json_t* targets = json_object_get(screen, "targets");
        if (!json_is_object(screen) || !name || !json_is_array(targets)) {
            fault(where, "needs a \"screen\" name and a \"targets\" array");
            return;
        }
        // The result is ignored on purpose of order: an unknown field on a screen is reported and
        // its targets are still read, whereas one on a target drops that target.
        onlyKnownFields(screen, {"screen", "note", "targets"}, where);
        std::vector<TapBox> boxes;
        std::size_t i;
        json_t* target;
        json_array_foreach(targets, i, target) {
            if (std::optional<TapBox> box = readTarget(target, where, i))
                boxes.push_back(*box);
        }
        // Each pair is compared once and no box with itself: three boxes give the pairs 0-1, 0-2
        // and 1-2.
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b)
                compare(where, boxes[a], boxes[b]);
        }
    }

    std::optional<TapBox> readTarget(json_t* target, const std::string& screen, std::size_t i) {
        std::string where = screen + ": target " + std::to_string(i);
        if (!json_is_object(target)) {
            fault(where, "is not an object");
            return std::nullopt;
        }
        const char* name = json_string_value(json_object_get(target, "name"));
        const char* picture = json_string_value(json_object_get(target, "picture"));
        const char* file = json_string_value(json_object_get(target, "file"));
        // Tested before the picture, because a node target may carry a picture as well, to be
        // shown on that node.
        if (file)
            return readNodeTarget(target, where, name, file, picture);
        if (picture)
            return readPictureTarget(target, where, name, picture);
        fault(where, "needs either a \"picture\" or a \"file\"");
        return std::nullopt;
    }

    // A picture the code places itself: a frame button, the sound button.
    std::optional<TapBox> readPictureTarget(json_t* target, const std::string& where,
                                            const char* name, const char* picture) {
        if (!onlyKnownFields(target, {"name", "picture", "position", "anchor", "scale"}, where))
            return std::nullopt;
        std::optional<Vec2> position = pair(json_object_get(target, "position"));
        json_t* anchorValue = json_object_get(target, "anchor");
        json_t* scaleValue = json_object_get(target, "scale");
        std::optional<Vec2> anchor = anchorValue ? pair(anchorValue) : Vec2{0.5f, 0.5f};
        std::optional<Vec2> scale = scaleValue ? pair(scaleValue) : Vec2{1, 1};
        if (!position || !anchor || !scale) {
            fault(where, "\"position\", \"anchor\" and \"scale\" take [x, y]");
            return std::nullopt;
        }
        std::optional<Size> size = content_.pictureSize(picture);
        if (!size) {
            fault(where, "picture \"" + std::string(picture) + "\" has no known size");
            return std::nullopt;
        }
        float w = size->width * scale->x, h = size->height * scale->y;
        TapBox box;
        box.label = name ? name : picture;
        // A 64 x 32 picture at (100, 50) with the default anchor and a scale of 2 measures 128 x
        // 64 and spans 36..164 by 18..82.
        box.box = Rect{position->x - anchor->x * w, position->y - anchor->y * h, w, h};
        return box;
    }

    // A node of a scene file, where the screen shows it; `picture` is one the code gives it.
    std::optional<TapBox> readNodeTarget(json_t* target, const std::string& where, const char* name,
                                         const char* file, const char* picture) {
        if (!onlyKnownFields(target, {"name", "file", "node", "picture", "at", "origin", "move"},
                             where))
            return std::nullopt;
        const char* node = json_string_value(json_object_get(target, "node"));
        if (!node || !*node) {
            fault(where, "needs the \"node\" path");
            return std::nullopt;
        }
        json_t* originValue = json_object_get(target, "origin");
        json_t* moveValue = json_object_get(target, "move");
        std::optional<Vec2> origin = originValue ? pair(originValue) : Vec2{0, 0};
        std::optional<Vec2> move = moveValue ? pair(moveValue) : Vec2{0, 0};
        if (!origin || !move) {
            fault(where, "\"origin\" and \"move\" take [x, y]");
            return std::nullopt;
        }
        // Without "at" the frame stays empty, and nodeBox then uses the entries' own values with
        // no timeline applied.
        std::optional<int> frame;
        json_t* at = json_object_get(target, "at");
        if (json_is_integer(at)) {
            frame = static_cast<int>(json_integer_value(at));
        } else if (json_is_string(at)) {
            const engine::SceneFileDef* def = content_.sceneFile(file);
            const engine::ClipDef* clip = nullptr;
            if (def) {
                auto it = def->timeline.clips.find(json_string_value(at));
                if (it != def->timeline.clips.end())
                    clip = &it->second;
            }
            if (!clip) {
                fault(where, std::string("\"") + file + "\" has no clip \"" +
                                 json_string_value(at) + "\"");
                return std::nullopt;
            }
            frame = clip->end;  // where the clip leaves it
        } else if (at) {
            fault(where, "\"at\" takes a clip name or a frame number");
            return std::nullopt;
        }
        TapBox box;
        box.label = name ? name : std::string(file) + ":" + node;
        box.file = file;
        box.path = splitPath(node);
        // Must be empty going in, since nodeBox takes any text in it as a failure.
        std::string error;
        std::optional<Rect> placed =
            nodeBox(content_, file, box.path, frame, &error, picture ? picture : "");
        if (!placed) {
            fault(where, error);
            return std::nullopt;
        }
        box.box = *placed;
        // nodeBox answers in the space of the scene's root; this shifts the box to its place on
        // the screen. An origin of (0, 100) and a move of (20, 0) add up to (20, 100).
        box.box.origin.x += origin->x + move->x;
        box.box.origin.y += origin->y + move->y;
        return box;
    }

    void compare(const std::string& where, const TapBox& a, const TapBox& b) {
        // Paths are compared over the length of the shorter one: "panel" and "panel/play" in one
        // file are skipped, "panel/play" and "panel/close" are not. Picture targets have an empty
        // file and go straight to the box test.
        if (!a.file.empty() && a.file == b.file) {
            std::size_t common = std::min(a.path.size(), b.path.size());
            if (std::equal(a.path.begin(), a.path.begin() + static_cast<long>(common),
                           b.path.begin()))
                return;  // one lies on the other: the inner one is tested first
        }
        // The overlap on an axis is the smaller upper end minus the larger lower end: 0..100 and
        // 90..150 give 100 - 90 = 10. It is negative when the boxes are apart.
        float w = std::min(a.box.maxX(), b.box.maxX()) - std::max(a.box.minX(), b.box.minX());
        float h = std::min(a.box.maxY(), b.box.maxY()) - std::max(a.box.minY(), b.box.minY());
        constexpr float kEdge = 0.01f;  // boxes that share an edge are apart
        if (w <= kEdge || h <= kEdge)
            return;
        fault(where, "\"" + a.label + "\" " + describeBox(a.box) + " overlaps \"" + b.label +
                         "\" " + describeBox(b.box) + " by " + number(w) + " x " + number(h) +
                         " points");
    }

    std::string listName_;
    ContentLookup& content_;
    std::vector<Fault> faults_;
};

}  // namespace

// Follows path down from the scene's root, with holder as the node whose children are searched
// next. The result is in the root's space: the root's own position, rotation and scale are not
// applied. A non-empty picture replaces that of the last node only. The caller must pass an empty
// error.
std::optional<engine::Rect> nodeBox(ContentLookup& content, const std::string& file,
                                    const std::vector<std::string>& path, std::optional<int> frame,
                                    std::string* error, const std::string& picture) {
    const engine::SceneFileDef* def = content.sceneFile(file);
    if (!def) {
        *error = "scene file \"" + file + "\" cannot be read";
        return std::nullopt;
    }
    // Down the path from the root, each node's transform into its parent's space.
    AffineTransform toRoot = AffineTransform::identity();
    NodeDef holder = effectiveEntry(content, def->root, error);
    std::optional<Size> size;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        const NodeDef* child = nullptr;
        for (const NodeDef& c : holder.children) {
            if (c.name == path[depth]) {
                child = &c;
                break;
            }
        }
        if (!child) {
            *error = "\"" + file + "\" has no node \"" + joinPath(path, depth + 1) + "\"";
            return std::nullopt;
        }
        NodeDef node = effectiveEntry(content, *child, error);
        if (!error->empty())
            return std::nullopt;
        // Only the timeline of the scene file itself is applied, not those of nested files. Its
        // tracks are matched by the full path from the root, which may lead into a nested file.
        if (frame)
            applyTracks(def->timeline, joinPath(path, depth + 1), *frame, node);
        if (depth + 1 == path.size() && !picture.empty()) {
            node.picture = picture;  // a new picture brings its own size
            // sizeOf prefers a given size and a texture rectangle to the picture's own size, so
            // both have to go for the new picture to count.
            node.textureRect.reset();
            node.given &= ~static_cast<std::uint32_t>(engine::kFieldSize);
        }
        size = sizeOf(content, node, error);
        if (!size)
            return std::nullopt;
        Vec2 anchor = anchorOf(node);
        // The rightmost step acts first: anchor shift, scale, rotation, then position. For a 40 x
        // 20 node at (100, 50), anchored at its middle and scaled by 2, the corner (0, 0) goes to
        // (-20, -10), then (-40, -20), then (60, 30).
        AffineTransform t = AffineTransform::translation(node.position.x, node.position.y);
        if (node.rotation != 0)
            t = t * AffineTransform::rotation(node.rotation);
        t = t * AffineTransform::scaling(node.scale.x, node.scale.y);
        t = t * AffineTransform::translation(-anchor.x * size->width, -anchor.y * size->height);
        toRoot = toRoot * t;
        // child points into the holder replaced here and must not be used after this line.
        holder = std::move(node);
    }
    // Each completed step sets size, so it is empty here only when path holds no names, as for a
    // node written as "/".
    if (!size) {
        *error = "an empty node path";
        return std::nullopt;
    }
    return toRoot.apply(Rect{0, 0, size->width, size->height});
}

std::vector<Fault> checkTapTargets(const std::string& listName, const std::string& text,
                                   ContentLookup& content) {
    return ListReader(listName, content).run(text);
}

}  // namespace content_check
