// Reading the JSON text of a scene file into definitions: node entries, clips and tracks.
//
// Each problem is one line naming the entry ("part1/rect"), the clip or the track; the bad field
// is left out and the rest of the file still loads.
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/action/Ease.h"
#include "engine/studio/SceneDefinition.h"

namespace engine {

namespace {

// One row of the table that ties a type's name in the content to its enum value.
struct NamedType {
    const char* name;
    NodeType type;
};
// Read in both directions: readNode() turns a name into a type and nodeTypeName() a type into a
// name. A new node type needs a row here as well as its cases in typeTakes().
constexpr NamedType kNodeTypes[] = {
    {"node", NodeType::Node},     {"sprite", NodeType::Sprite}, {"particle", NodeType::Particle},
    {"button", NodeType::Button}, {"bone", NodeType::Bone},     {"file", NodeType::File},
};

// The same pairing for track properties, searched by readTrack() and trackPropertyName().
struct NamedProperty {
    const char* name;
    TrackProperty property;
};
constexpr NamedProperty kTrackProperties[] = {
    {"position", TrackProperty::Position},
    {"scale", TrackProperty::Scale},
    {"rotation", TrackProperty::Rotation},
    {"opacity", TrackProperty::Opacity},
    {"visible", TrackProperty::Visible},
    {"picture", TrackProperty::Picture},
    {"z", TrackProperty::Z},
};

// Properties every node type takes, and the ones only some types take.
constexpr std::string_view kCommonKeys[] = {"type",    "name",  "position", "anchor",
                                            "size",    "scale", "rotation", "visible",
                                            "opacity", "z",     "tag",      "children"};

// Says whether a key outside the common list belongs to a type. readNode() also asks it about all
// the types in turn, to tell a misplaced property from an unknown one, so a new key must be listed
// here or it is reported as unknown and never reaches readNodeField().
bool typeTakes(NodeType type, std::string_view key) {
    switch (type) {
        case NodeType::Sprite:
            return key == "picture" || key == "rect";
        case NodeType::Button:
            return key == "picture" || key == "pressed" || key == "disabled" || key == "enabled";
        case NodeType::Particle:
        case NodeType::File:
            return key == "file";
        case NodeType::Node:
        case NodeType::Bone:
            return false;
    }
    return false;
}

// Accepts JSON integers and reals. On failure the output is left untouched, so a caller may pass a
// field directly and keep its default. A null value, as jansson returns for a missing member,
// fails the type test.
bool readNumber(json_t* v, float* out) {
    if (!json_is_number(v))
        return false;
    double d = json_number_value(v);
    if (!std::isfinite(d))
        return false;
    *out = static_cast<float>(d);
    return true;
}

// A whole number, also written as 3.0.
bool readInteger(json_t* v, int* out) {
    if (json_is_integer(v)) {
        json_int_t i = json_integer_value(v);
        // Tested in jansson's wider integer type before narrowing. The range is symmetric, so
        // -2147483648 is refused too.
        if (i < -2147483647 || i > 2147483647)
            return false;
        *out = static_cast<int>(i);
        return true;
    }
    float f;
    // The limit as a float rounds up to 2147483648, and the strict comparison makes 2147483520 the
    // largest float that passes, so the cast fits an int. 3.0 gives 3, while 3.5 fails the floor
    // test.
    if (readNumber(v, &f) && std::floor(f) == f && std::fabs(f) < 2147483647.0f) {
        *out = static_cast<int>(f);
        return true;
    }
    return false;
}

// Needs an array of exactly the given length. Elements are written as they are read, so after a
// failure the output may be partly filled: [5, "x"] leaves 5 in the first slot. Callers therefore
// read into scratch values or drop the whole result.
bool readNumbers(json_t* v, float* out, std::size_t count) {
    if (!json_is_array(v) || json_array_size(v) != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!readNumber(json_array_get(v, i), &out[i]))
            return false;
    }
    return true;
}

// A number for both axes, or a pair.
bool readScale(json_t* v, float out[2]) {
    // A single number fills both axes, so 2 and [2, 2] mean the same.
    if (readNumber(v, &out[0])) {
        out[1] = out[0];
        return true;
    }
    return readNumbers(v, out, 2);
}

// The output is written before the range is tested, so 300 is stored and then refused. Callers
// must ignore the output when this returns false.
bool readOpacity(json_t* v, float* out) {
    return readNumber(v, out) && *out >= 0 && *out <= 255;
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The comparison includes the end, so a trailing slash yields a last empty name: "a/" becomes
    // "a" and "". The test for an empty path gives no parts at all instead of one empty name,
    // which is how a track addresses the timeline's own node.
    while (start <= path.size() && !path.empty()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Holds what the read methods share: the file name for messages and the list the problems go to.
// The methods follow the shape of the JSON, from the file to its nodes, clips and tracks, and from
// a track to its keys. They borrow the JSON values and copy what they keep, so the tree can be
// released afterwards.
class Parser {
public:
    Parser(const std::string& fileName, std::vector<std::string>* problems)
        : fileName_(fileName), problems_(problems) {}

    void problem(const std::string& where, const std::string& what) {
        // A caller that passes no list still gets the file loaded, only without the messages.
        if (problems_)
            problems_->push_back(fileName_ + ": " + where + ": " + what);
    }

    void readFile(json_t* top, SceneFileDef& def);

private:
    void readNode(json_t* entry, const std::string& where, NodeDef& def);
    void readNodeField(const char* key, json_t* v, const std::string& where, NodeDef& def);
    void readChildren(json_t* list, const std::string& where, NodeDef& def);
    void readClips(json_t* clips, TimelineDef& timeline);
    void readTracks(json_t* tracks, TimelineDef& timeline);
    bool readTrack(json_t* entry, const std::string& where, TrackDef& track);
    bool readKey(json_t* entry, const std::string& where, TrackProperty property, KeyDef& key);

    // A reference, so the string given to the constructor must outlive the parser;
    // parseSceneFile() uses the parser within one statement.
    const std::string& fileName_;
    std::vector<std::string>* problems_;
};

// Goes through the top-level fields in whatever order they come and keeps the default of each one
// it refuses. The value must already be known to be an object.
void Parser::readFile(json_t* top, SceneFileDef& def) {
    // Needed because 0 is a valid duration and also the default, so the number alone cannot show
    // whether the file gave one.
    bool durationGiven = false;
    const char* key;
    json_t* v;
    json_object_foreach(top, key, v) {
        std::string_view k = key;
        if (k == "fps") {
            float fps;
            if (readNumber(v, &fps) && fps > 0)
                def.timeline.fps = fps;
            else
                problem("fps", "must be a number above 0");
        } else if (k == "duration") {
            int frames;
            if (readInteger(v, &frames) && frames >= 0) {
                def.timeline.duration = frames;
                durationGiven = true;
            } else {
                problem("duration", "must be a whole number of frames, 0 or more");
            }
        } else if (k == "root") {
            if (json_is_object(v))
                readNode(v, "root", def.root);
            else
                problem("root", "must be an object");
        } else if (k == "clips") {
            readClips(v, def.timeline);
        } else if (k == "tracks") {
            readTracks(v, def.timeline);
        } else {
            problem(key, "unknown top-level field");
        }
    }
    // Only a root that is absent is reported here; one of the wrong type has had its own message
    // in the loop.
    if (!json_object_get(top, "root"))
        problem("root", "missing: the file gives no node tree");
    // Done after the loop because the tracks may follow or precede the other fields. Taking the
    // last key is enough, as readTrack() sorts the keys and refuses a track with none. Tracks
    // ending at frames 30 and 45 give a duration of 45.
    if (!durationGiven) {
        for (const TrackDef& track : def.timeline.tracks)
            def.timeline.duration = std::max(def.timeline.duration, track.keys.back().frame);
    }
}

// Fills one entry and, through its "children" field, everything below it. A bad field never stops
// the entry: an unknown type is reported and the entry is read on as a plain node.
void Parser::readNode(json_t* entry, const std::string& where, NodeDef& def) {
    // The type first: it decides which properties apply and the anchor's default.
    if (json_t* type = json_object_get(entry, "type")) {
        // Null when the type is not a string. The search tests for that before comparing, so such
        // a type ends as unknown.
        const char* name = json_string_value(type);
        auto it = std::find_if(
            std::begin(kNodeTypes), std::end(kNodeTypes),
            [&](const NamedType& t) { return name && t.name == std::string_view(name); });
        if (it != std::end(kNodeTypes))
            def.type = it->type;
        else
            problem(where, "unknown type (node, sprite, particle, button, bone or file)");
    }
    // Only the definition's value changes; the anchor's bit in `given` stays clear, so the builder
    // does not set this anchor on the node. An "anchor" field read below replaces it and sets the
    // bit.
    if (def.type == NodeType::Sprite || def.type == NodeType::Button ||
        def.type == NodeType::Particle)
        def.anchor = {0.5f, 0.5f};

    const char* key;
    json_t* v;
    json_object_foreach(entry, key, v) {
        std::string_view k = key;
        bool common =
            std::find(std::begin(kCommonKeys), std::end(kCommonKeys), k) != std::end(kCommonKeys);
        if (k == "type")
            continue;
        // Checked before reading, so readNodeField() sees only keys this type takes. On a sprite,
        // "pressed" is said not to apply, because buttons take it, while a misspelt "pozition" is
        // said to be unknown.
        if (!common && !typeTakes(def.type, k)) {
            bool known = std::any_of(std::begin(kNodeTypes), std::end(kNodeTypes),
                                     [&](const NamedType& t) { return typeTakes(t.type, k); });
            problem(where,
                    std::string("property \"") + key + "\"" +
                        (known ? std::string(" does not apply to a ") + nodeTypeName(def.type)
                               : std::string(" is unknown")));
            continue;
        }
        readNodeField(key, v, where, def);
    }
    if (def.type == NodeType::File && def.file.empty())
        problem(where, "a file entry needs \"file\", the scene file to nest");
    if (def.type == NodeType::Particle && def.file.empty())
        problem(where, "a particle entry needs \"file\", the particle file");
}

// Stores one property and sets its bit in `given` only when the value was accepted, so a refused
// value leaves the node's own default in force. Picture, file and rect values have no bit; the
// builder reads them when it creates the node.
void Parser::readNodeField(const char* key, json_t* v, const std::string& where, NodeDef& def) {
    std::string_view k = key;
    auto bad = [&](const char* expected) {
        problem(where, std::string("property \"") + key + "\" must be " + expected);
    };
    // Scratch space for the two-number properties, so that a half-read pair never reaches the
    // definition.
    float pair[2];
    if (k == "name") {
        if (json_is_string(v)) {
            def.name = json_string_value(v);
            def.given |= kFieldName;
        } else {
            bad("a string");
        }
    } else if (k == "position") {
        if (readNumbers(v, pair, 2)) {
            def.position = {pair[0], pair[1]};
            def.given |= kFieldPosition;
        } else {
            bad("[x, y]");
        }
    } else if (k == "anchor") {
        if (readNumbers(v, pair, 2)) {
            def.anchor = {pair[0], pair[1]};
            def.given |= kFieldAnchor;
        } else {
            bad("[x, y]");
        }
    } else if (k == "size") {
        if (readNumbers(v, pair, 2) && pair[0] >= 0 && pair[1] >= 0) {
            def.size = {pair[0], pair[1]};
            def.given |= kFieldSize;
        } else {
            bad("[width, height], neither below 0");
        }
    } else if (k == "scale") {
        if (readScale(v, pair)) {
            def.scale = {pair[0], pair[1]};
            def.given |= kFieldScale;
        } else {
            bad("a number or [x, y]");
        }
    } else if (k == "rotation") {
        if (readNumber(v, &def.rotation))
            def.given |= kFieldRotation;
        else
            bad("a number of degrees");
    } else if (k == "visible") {
        if (json_is_boolean(v)) {
            def.visible = json_is_true(v);
            def.given |= kFieldVisible;
        } else {
            bad("true or false");
        }
    } else if (k == "opacity") {
        float opacity;
        if (readOpacity(v, &opacity)) {
            // Rounded to the nearest whole number, so 127.4 becomes 127 and 127.5 becomes 128. The
            // range was checked first and its ends are whole, so the result stays within 0 to 255.
            def.opacity = static_cast<int>(std::lround(opacity));
            def.given |= kFieldOpacity;
        } else {
            bad("a number from 0 to 255");
        }
    } else if (k == "z") {
        if (readInteger(v, &def.z))
            def.given |= kFieldZ;
        else
            bad("a whole number");
    } else if (k == "tag") {
        if (readInteger(v, &def.tag))
            def.given |= kFieldTag;
        else
            bad("a whole number");
    } else if (k == "enabled") {
        if (json_is_boolean(v)) {
            def.enabled = json_is_true(v);
            def.given |= kFieldEnabled;
        } else {
            bad("true or false");
        }
    } else if (k == "picture" || k == "pressed" || k == "disabled" || k == "file") {
        if (!json_is_string(v)) {
            bad("a file name");
            return;
        }
        std::string text = json_string_value(v);
        if (k == "picture")
            def.picture = text;
        else if (k == "pressed")
            def.pressedPicture = text;
        else if (k == "disabled")
            def.disabledPicture = text;
        else
            def.file = text;
    } else if (k == "rect") {
        float r[4];
        if (readNumbers(v, r, 4) && r[2] >= 0 && r[3] >= 0)
            def.textureRect = Rect{r[0], r[1], r[2], r[3]};
        else
            bad("[x, y, width, height] in texture pixels");
    } else if (k == "children") {
        // Refused here and not as an unknown property, because "children" is in the list common to
        // all types.
        if (def.type == NodeType::File)
            problem(where, "a file entry takes its children from the nested file");
        else
            readChildren(v, where, def);
    }
}

// Reads the entries in file order and calls readNode() for each, which comes back here for the
// next level down.
void Parser::readChildren(json_t* list, const std::string& where, NodeDef& def) {
    if (!json_is_array(list)) {
        problem(where, "\"children\" must be an array of entries");
        return;
    }
    std::size_t index;
    json_t* entry;
    json_array_foreach(list, index, entry) {
        // The label is worked out before the entry is known to be an object, so that error can
        // name it too; jansson answers null when asked for a member of something else. The third
        // child without a name is called "#2".
        json_t* name = json_object_get(entry, "name");
        std::string label =
            json_is_string(name) ? json_string_value(name) : "#" + std::to_string(index);
        // The root's own label is left out of the path, so its child "part1" with a child "rect"
        // is reported as "part1/rect".
        std::string childWhere = where == "root" ? label : where + "/" + label;
        if (!json_is_object(entry)) {
            problem(childWhere, "a child must be an object");
            continue;
        }
        NodeDef child;
        readNode(entry, childWhere, child);
        // Added even when some of its fields were refused; only an entry that is not an object is
        // dropped.
        def.children.push_back(std::move(child));
    }
}

// A clip is taken whole or not at all: one that fails is reported by name and the others still
// load.
void Parser::readClips(json_t* clips, TimelineDef& timeline) {
    if (!json_is_object(clips)) {
        problem("clips", "must be an object of clip names to [first frame, last frame]");
        return;
    }
    const char* name;
    json_t* v;
    json_object_foreach(clips, name, v) {
        int start = 0, end = 0;
        // The length is tested before the two elements are read. Equal frames pass, so [12, 12] is
        // a clip of a single frame, while [12, 10] is refused. The end is not compared with the
        // timeline's duration.
        if (!json_is_array(v) || json_array_size(v) != 2 ||
            !readInteger(json_array_get(v, 0), &start) ||
            !readInteger(json_array_get(v, 1), &end) || start < 0 || end < start) {
            problem(std::string("clip \"") + name + "\"",
                    "must be [first frame, last frame], whole numbers with 0 <= first <= last");
            continue;
        }
        timeline.clips[name] = ClipDef{start, end};
    }
}

void Parser::readTracks(json_t* tracks, TimelineDef& timeline) {
    if (!json_is_array(tracks)) {
        problem("tracks", "must be an array of tracks");
        return;
    }
    std::size_t index;
    json_t* entry;
    json_array_foreach(tracks, index, entry) {
        // Counted by place in the file, so the number in a message stays right when earlier tracks
        // were dropped.
        std::string where = "track " + std::to_string(index);
        TrackDef track;
        if (readTrack(entry, where, track))
            timeline.tracks.push_back(std::move(track));
    }
}

// Returns true only with a known property and at least one usable key, sorted by frame with no
// frame repeated. On false the caller discards the track, so what was filled in by then does not
// matter.
bool Parser::readTrack(json_t* entry, const std::string& whereIndex, TrackDef& track) {
    if (!json_is_object(entry)) {
        problem(whereIndex, "must be an object with \"node\", \"property\" and \"keys\"");
        return false;
    }
    // Only the track's number is known at first; the node and property names are added once both
    // have been read, and later messages carry them.
    std::string where = whereIndex;
    const char* key;
    json_t* v;
    json_object_foreach(entry, key, v) {
        std::string_view k = key;
        if (k != "node" && k != "property" && k != "keys")
            problem(where, std::string("unknown field \"") + key + "\"");
    }
    // Optional: without it the path stays empty and the track drives the node the timeline runs
    // on.
    if (json_t* node = json_object_get(entry, "node")) {
        if (!json_is_string(node)) {
            problem(where, "\"node\" must be a path of names like \"a/b\"");
            return false;
        }
        track.node = json_string_value(node);
        track.path = splitPath(track.node);
    }
    // Null when the property is missing or not a string. The search below then matches nothing and
    // the label shows "?" in its place.
    const char* propertyName = json_string_value(json_object_get(entry, "property"));
    auto it = std::find_if(std::begin(kTrackProperties), std::end(kTrackProperties),
                           [&](const NamedProperty& p) {
                               return propertyName && p.name == std::string_view(propertyName);
                           });
    where += " (\"" + track.node + "\" " + (propertyName ? propertyName : "?") + ")";
    if (it == std::end(kTrackProperties)) {
        problem(where,
                "\"property\" must be position, scale, rotation, opacity, visible, picture or z");
        return false;
    }
    // Must be set before the keys are read, since it decides what form their values take.
    track.property = it->property;

    json_t* keys = json_object_get(entry, "keys");
    if (!json_is_array(keys) || json_array_size(keys) == 0) {
        problem(where, "\"keys\" must be a non-empty array of [frame, value]");
        return false;
    }
    std::size_t index;
    // A bad key is reported and skipped while the others stay. Its number is its place in the
    // file, as sorting comes later.
    json_array_foreach(keys, index, v) {
        KeyDef keyDef;
        if (readKey(v, where + " key " + std::to_string(index), track.property, keyDef))
            track.keys.push_back(std::move(keyDef));
    }
    // Keys may be written in any order. The sort is stable, so keys at the same frame keep their
    // order in the file, and the removal below relies on that to keep the first. Frames 10, 0, 10
    // become 0, 10, 10, and the second 10 goes.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const KeyDef& a, const KeyDef& b) { return a.frame < b.frame; });
    auto duplicate =
        std::adjacent_find(track.keys.begin(), track.keys.end(),
                           [](const KeyDef& a, const KeyDef& b) { return a.frame == b.frame; });
    // The message names the first doubled frame only, while unique() removes all the repeats,
    // leaving each frame once.
    if (duplicate != track.keys.end()) {
        problem(where, "two keys at frame " + std::to_string(duplicate->frame) +
                           "; the later one is left out");
        track.keys.erase(
            std::unique(track.keys.begin(), track.keys.end(),
                        [](const KeyDef& a, const KeyDef& b) { return a.frame == b.frame; }),
            track.keys.end());
    }
    // False when every key was refused. readFile() depends on this when it takes the last key of
    // each track.
    return !track.keys.empty();
}

// Reads one key in the form the property asks for. On false the key may be half filled and must be
// dropped, as readTrack() does.
bool Parser::readKey(json_t* entry, const std::string& where, TrackProperty property, KeyDef& key) {
    // Anything but an array counts as length 0 and so gets the same message as a wrong length.
    std::size_t count = json_is_array(entry) ? json_array_size(entry) : 0;
    if (count != 2 && count != 3) {
        problem(where, "must be [frame, value] or [frame, value, easing]");
        return false;
    }
    if (!readInteger(json_array_get(entry, 0), &key.frame) || key.frame < 0) {
        problem(where, "the frame must be a whole number, 0 or more");
        return false;
    }
    json_t* v = json_array_get(entry, 1);
    bool ok = false;
    const char* expected = "";
    // Each case sets both the outcome and the wording for a refusal, so a single check after the
    // switch serves all of them.
    switch (property) {
        case TrackProperty::Position:
            ok = readNumbers(v, key.value, 2);
            expected = "[x, y]";
            break;
        case TrackProperty::Scale:
            ok = readScale(v, key.value);
            expected = "a number or [x, y]";
            break;
        case TrackProperty::Rotation:
            ok = readNumber(v, &key.value[0]);
            expected = "a number of degrees";
            break;
        case TrackProperty::Opacity:
            // Kept as a fraction, unlike an entry's opacity, which is rounded when read.
            ok = readOpacity(v, &key.value[0]);
            expected = "a number from 0 to 255";
            break;
        // Read as an integer so that 1.5 is refused, then stored as a float because keys hold
        // their numbers in one shared array.
        case TrackProperty::Z: {
            int z = 0;
            ok = readInteger(v, &z);
            key.value[0] = static_cast<float>(z);
            expected = "a whole number";
            break;
        }
        case TrackProperty::Visible:
            ok = json_is_boolean(v);
            // Assigned even when the value is not a boolean; it is then false, and the check below
            // drops the key.
            key.flag = json_is_true(v);
            expected = "true or false";
            break;
        case TrackProperty::Picture:
            ok = json_is_string(v);
            if (ok)
                key.picture = json_string_value(v);
            expected = "a picture file name";
            break;
    }
    if (!ok) {
        problem(where, std::string("the value must be ") + expected);
        return false;
    }
    if (count == 3) {
        // An easing that is not a string becomes an empty name and goes through the same lookup.
        const char* name = json_string_value(json_array_get(entry, 2));
        std::string_view curveName = name ? name : "";
        KeyCurve curve = curveName == "linear" ? nullptr : ease::curveNamed(curveName);
        // Null already stands for linear, so the name is compared again to tell a wanted linear
        // curve from a failed lookup. An unknown easing drops the whole key rather than making it
        // linear.
        if (!curve && curveName != "linear") {
            problem(where,
                    "unknown easing (linear, cubicIn, backOut, ... as in content/README.md)");
            return false;
        }
        key.curve = curve;
    }
    return true;
}

}  // namespace

// Used for messages in this parser as well. A value with no row in the table falls back to "node".
const char* nodeTypeName(NodeType type) {
    for (const NamedType& t : kNodeTypes) {
        if (t.type == type)
            return t.name;
    }
    return "node";
}

// Answers "?" for a value with no row, so the result is never null.
const char* trackPropertyName(TrackProperty property) {
    for (const NamedProperty& p : kTrackProperties) {
        if (p.property == property)
            return p.name;
    }
    return "?";
}

// Only text that is not JSON, or has no object at the top, fails as a whole; everything later goes
// to `problems`. Either output pointer may be null when the caller does not want the messages.
std::optional<SceneFileDef> parseSceneFile(const std::string& text, const std::string& fileName,
                                           std::string* error, std::vector<std::string>* problems) {
    json_error_t parseError;
    // The length is passed, so the text needs no terminator. The flag makes a key repeated within
    // one object a parse error instead of letting one value silently replace the other.
    json_t* top = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &parseError);
    if (!top) {
        if (error)
            *error = fileName + ":" + std::to_string(parseError.line) + ": " + parseError.text;
        return std::nullopt;
    }
    // jansson accepts an array at the top level too, so this has to be tested separately. The tree
    // is released before this early return as well.
    if (!json_is_object(top)) {
        json_decref(top);
        if (error)
            *error = fileName + ":1: the top level must be an object with \"root\"";
        return std::nullopt;
    }
    SceneFileDef def;
    def.fileName = fileName;
    Parser(fileName, problems).readFile(top, def);
    // Releases the whole tree at once. The values taken from it were borrowed, and the definition
    // holds its own copies of the strings.
    json_decref(top);
    return def;
}

}  // namespace engine
