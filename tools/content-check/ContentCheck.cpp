// Checking a content folder: the files it holds, the manifests, and every scene file in it.
#include "tools/content-check/ContentCheck.h"

#include <jansson.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "engine/scene/ParticleFile.h"
#include "engine/studio/SceneDefinition.h"
#include "tools/content-check/TapTargets.h"

namespace content_check {

namespace fs = std::filesystem;

namespace {

// Walks a content folder and collects faults about files, pictures and timelines that do not fit
// together. A Checker lists the files on disk, then the names promised by manifests, and only then
// checks scene files, because name lookups consult both lists. Scene files are parsed on first use
// and cached, so nested files, timeline paths and tap targets share one parsed copy. The tap
// target check calls back into the same Checker through ContentLookup. Faults gather in one list,
// which is sorted by file at the end.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool endsWith(const std::string& s, const std::string& suffix) {
    // The length test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix.
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The width and height of a PNG file from its header, nullopt for anything else.
std::optional<engine::Size> pngSize(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach just past the height at offset 20, so the reads below stay inside the string
    // even for a truncated file.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        // Builds a big-endian number: bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300. The unsigned cast
        // keeps a byte of 128 or more from being sign-extended over the higher bits.
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<float>(v);
    };
    return engine::Size{word(16), word(20)};
}

// Holds the state of one check. Faults and caches are not cleared between runs, so each check
// needs a fresh Checker.
class Checker : public ContentLookup {
public:
    explicit Checker(const Options& options) : options_(options) {}

    // Manifests are read before any scene file is checked, since needFile would otherwise report
    // pictures that exist only as manifest entries.
    std::vector<Fault> run() {
        std::error_code ec;
        if (!fs::is_directory(options_.contentDir, ec)) {
            faults_.push_back({options_.contentDir, "", "is not a folder"});
            return faults_;
        }
        listFiles();
        // Every top-level pictures*.json and sounds*.json is a manifest (one per screen or area).
        for (const std::string& file : onDisk_) {
            if (file.find('/') != std::string::npos || !endsWith(file, ".json"))
                continue;
            if (file.rfind("pictures", 0) == 0)
                readManifest(file, "pictures");
            if (file.rfind("sounds", 0) == 0)
                readManifest(file, "sounds");
        }
        for (const std::string& file : onDisk_) {
            if (endsWith(file, ".csb"))
                checkSceneFile(file);
        }
        if (onDisk_.count(kTapTargetsFile)) {
            if (std::optional<std::string> list =
                    readWhole(fs::path(options_.contentDir) / kTapTargetsFile)) {
                for (Fault& f : checkTapTargets(kTapTargetsFile, *list, *this))
                    faults_.push_back(std::move(f));
            }
        }
        // Nested files are read when first named, so their faults may come early.
        std::stable_sort(faults_.begin(), faults_.end(),
                         [](const Fault& a, const Fault& b) { return a.file < b.file; });
        return faults_;
    }

private:
    void fault(const std::string& file, const std::string& where, const std::string& what) {
        faults_.push_back({file, where, what});
    }

    void listFiles() {
        fs::path root(options_.contentDir);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Paths are stored relative to the root and with forward slashes on every platform, so
            // that they compare equal to the names resolve builds.
            if (it->is_regular_file(ec))
                onDisk_.insert(fs::relative(it->path(), root, ec).generic_string());
        }
    }

    // Names listed by a manifest {"<list>": [{"file": ...}, ...]}: made at build time.
    void readManifest(const std::string& name, const char* list) {
        std::optional<std::string> text = readWhole(fs::path(options_.contentDir) / name);
        if (!text)
            return;
        json_error_t error;
        json_t* top = json_loadb(text->data(), text->size(), 0, &error);
        // Jansson answers null for a lookup on null, so a failed parse reaches the test below,
        // which tells it apart from a document without the array.
        json_t* entries = json_object_get(top, list);
        if (!top || !json_is_array(entries)) {
            fault(name, "",
                  top ? std::string("has no \"") + list + "\" array"
                      : "line " + std::to_string(error.line) + ": " + error.text);
            json_decref(top);
            return;
        }
        std::size_t index;
        json_t* entry;
        json_array_foreach(entries, index, entry) {
            const char* file = json_string_value(json_object_get(entry, "file"));
            if (!file)
                continue;
            manifest_.insert(file);
            // The generator's default size where an entry gives none.
            json_t* size = json_object_get(entry, "size");
            // A later entry for the same name replaces the earlier size. An entry with the size
            // [120, 40] gives 120 x 40, one without a size gives 64 x 64.
            pictureSizes_[file] = {
                size ? static_cast<float>(json_number_value(json_array_get(size, 0))) : 64,
                size ? static_cast<float>(json_number_value(json_array_get(size, 1))) : 64};
        }
        json_decref(top);
    }

    // The name as found on disk or in a manifest, trying the search folders as the game does.
    std::optional<std::string> resolve(const std::string& name) const {
        if (name.empty())
            return std::nullopt;
        auto known = [&](const std::string& n) { return onDisk_.count(n) || manifest_.count(n); };
        if (known(name))
            return name;
        // The exact name wins, then the first folder in the given order: with the folders misc and
        // scenes, "star.png" is tried as "star.png", "misc/star.png" and "scenes/star.png".
        for (const std::string& folder : options_.searchPaths) {
            std::string candidate = folder + "/" + name;
            if (known(candidate))
                return candidate;
        }
        return std::nullopt;
    }

    // A real picture in the folder wins over its manifest entry, as in the generated assets.
    std::optional<engine::Size> pictureSize(const std::string& name) override {
        std::optional<std::string> path = resolve(name);
        if (!path)
            return std::nullopt;
        // Once a file is on disk its manifest size is not consulted, so a disk picture that is not
        // a PNG has no known size.
        if (onDisk_.count(*path)) {
            std::optional<std::string> bytes = readWhole(fs::path(options_.contentDir) / *path);
            return bytes ? pngSize(*bytes) : std::nullopt;
        }
        auto it = pictureSizes_.find(*path);
        if (it == pictureSizes_.end())
            return std::nullopt;
        return it->second;
    }

    // The parsed scene file of a name (null when missing or broken; reported where named).
    const engine::SceneFileDef* sceneFile(const std::string& name) override {
        std::optional<std::string> path = resolve(name);
        if (!path)
            return nullptr;
        auto it = parsed_.find(*path);
        if (it != parsed_.end())
            return it->second.get();
        // The slot is made, still null, before reading. A file that fails therefore stays null in
        // the cache, and later lookups return null without parsing it again or repeating its
        // fault. A name found only in a manifest ends the same way, with no fault.
        std::unique_ptr<engine::SceneFileDef>& slot = parsed_[*path];
        std::optional<std::string> text = readWhole(fs::path(options_.contentDir) / *path);
        if (!text)
            return nullptr;
        std::string error;
        std::vector<std::string> problems;
        std::optional<engine::SceneFileDef> def =
            engine::parseSceneFile(*text, *path, &error, &problems);
        if (!def) {
            fault(*path, "", "malformed: " + error);
            return nullptr;
        }
        // These problems are reported but do not stop the file from being used. The cut removes
        // the path and the two characters after it, since the fault carries the file name itself.
        for (const std::string& problem : problems)
            fault(*path, "", problem.substr(path->size() + 2));  // the parser names the file
        // The definition lives on the heap for as long as the Checker does, so pointers handed out
        // earlier stay valid while further files are parsed.
        slot = std::make_unique<engine::SceneFileDef>(std::move(*def));
        return slot.get();
    }

    void checkSceneFile(const std::string& file) {
        const engine::SceneFileDef* def = sceneFile(file);
        if (!def)
            return;
        checkEntry(file, def->root, "root");
        checkTimeline(file, *def);
    }

    void needFile(const std::string& file, const std::string& where, const std::string& what,
                  const std::string& name) {
        if (!resolve(name))
            fault(file, where,
                  what + " \"" + name + "\" is neither in the folder nor in a manifest");
    }

    // Checks one entry, then its children, extending the place used in faults on the way down. A
    // nested file is parsed but not descended into: run checks each .csb on disk by itself, so its
    // entries are not reported again for every use.
    void checkEntry(const std::string& file, const engine::NodeDef& def, const std::string& where) {
        using engine::NodeType;
        switch (def.type) {
            case NodeType::Sprite:
                if (!def.picture.empty())
                    needFile(file, where, "picture", def.picture);
                break;
            case NodeType::Button:
                for (const std::string* picture :
                     {&def.picture, &def.pressedPicture, &def.disabledPicture}) {
                    if (!picture->empty())
                        needFile(file, where, "picture", *picture);
                }
                break;
            case NodeType::Particle:
                if (!def.file.empty())
                    checkParticleFile(file, where, def.file);
                break;
            case NodeType::File:
                if (!def.file.empty()) {
                    needFile(file, where, "nested file", def.file);
                    sceneFile(def.file);  // its own faults are listed under its name
                }
                break;
            case NodeType::Node:
            case NodeType::Bone:
                break;
        }
        std::map<std::string, int> names;
        for (const engine::NodeDef& child : def.children) {
            // Comparing with exactly 2 reports a repeated name once, however many siblings share
            // it: the counts 1, 2, 3 raise one fault. Unnamed children are exempt.
            if (!child.name.empty() && ++names[child.name] == 2)
                fault(file, where, "two children are named \"" + child.name + "\"");
        }
        for (std::size_t i = 0; i < def.children.size(); ++i) {
            const engine::NodeDef& child = def.children[i];
            // Unnamed children are labelled by index, so the third child is "#2". The word root is
            // left out of deeper places, giving "panel/#2" rather than "root/panel/#2".
            std::string label = child.name.empty() ? "#" + std::to_string(i) : child.name;
            checkEntry(file, child, where == "root" ? label : where + "/" + label);
        }
    }

    void checkParticleFile(const std::string& file, const std::string& where,
                           const std::string& name) {
        std::optional<std::string> path = resolve(name);
        if (!path) {
            needFile(file, where, "particle file", name);
            return;
        }
        // The insert tells whether the path is new, so a particle file used by many entries is
        // parsed and reported once.
        if (!checkedParticles_.insert(*path).second)
            return;
        std::optional<std::string> text = readWhole(fs::path(options_.contentDir) / *path);
        if (!text)
            return;  // listed in a manifest only: nothing to read
        std::string error;
        std::optional<engine::ParticleSettings> settings =
            engine::parseParticleSettings(*text, *path, &error);
        if (!settings)
            fault(*path, "", error);
        else if (!settings->picture.empty())
            needFile(*path, "picture", "picture", settings->picture);
    }

    // The child named `name` of an entry, looking inside nested files. Null when there is
    // none; `unknown` is set when a nested file is missing or broken, so nothing can be said.
    const engine::NodeDef* childNamed(const engine::NodeDef& parent, const std::string& name,
                                      bool* unknown) {
        const engine::NodeDef* holder = &parent;
        // A File entry's children are those of the nested file's root, so the search moves there
        // and does not look at children written on the entry itself.
        if (parent.type == engine::NodeType::File) {
            const engine::SceneFileDef* nested = sceneFile(parent.file);
            if (!nested) {
                *unknown = true;
                return nullptr;
            }
            holder = &nested->root;
        }
        for (const engine::NodeDef& child : holder->children) {
            if (child.name == name)
                return &child;
        }
        return nullptr;
    }

    void checkTimeline(const std::string& file, const engine::SceneFileDef& def) {
        const engine::TimelineDef& timeline = def.timeline;
        for (std::size_t i = 0; i < timeline.tracks.size(); ++i) {
            const engine::TrackDef& track = timeline.tracks[i];
            std::string where = "track " + std::to_string(i) + " (\"" + track.node + "\" " +
                                engine::trackPropertyName(track.property) + ")";
            // The walk starts at the root, whose own name is not part of the path. An empty path
            // stays on the root and raises nothing.
            const engine::NodeDef* node = &def.root;
            bool unknown = false;
            for (const std::string& name : track.path) {
                node = childNamed(*node, name, &unknown);
                if (!node) {
                    // The walk stops at the first name it cannot follow, so a broken path gives at
                    // most one fault, and none when an unreadable nested file hides the answer.
                    if (!unknown)
                        fault(file, where,
                              "no node \"" + name + "\" on the path \"" + track.node + "\"");
                    break;
                }
            }
            if (track.property == engine::TrackProperty::Picture) {
                for (const engine::KeyDef& key : track.keys)
                    needFile(file, where + " key at " + std::to_string(key.frame), "picture",
                             key.picture);
            }
        }
        for (const auto& [name, clip] : timeline.clips) {
            // A clip may end exactly on the last frame: with a duration of 60, an end of 60 passes
            // and 61 is a fault.
            if (clip.end > timeline.duration)
                fault(file, "clip \"" + name + "\"",
                      "ends at frame " + std::to_string(clip.end) +
                          ", past the timeline's last frame " + std::to_string(timeline.duration) +
                          " (give \"duration\" if the clip holds past the last key)");
        }
    }

    // Held by reference, so the caller's Options must outlive the Checker. In checkContent the
    // Checker is a temporary, which keeps this true.
    const Options& options_;
    std::set<std::string> onDisk_;  // in name order, so the report is too
    std::set<std::string> manifest_;
    std::map<std::string, engine::Size> pictureSizes_;
    // Keyed by resolved path, so a short name and its full path share one parse. A null value
    // marks a file already tried without success.
    std::map<std::string, std::unique_ptr<engine::SceneFileDef>> parsed_;
    std::set<std::string> checkedParticles_;
    std::vector<Fault> faults_;
};

}  // namespace

std::vector<std::string> defaultSearchPaths() {
    return {"Armatures", "misc", "scenes", "sounds", "starsPop"};
}

std::vector<Fault> checkContent(const Options& options) {
    return Checker(options).run();
}

std::string describe(const Fault& fault) {
    return fault.where.empty() ? fault.file + ": " + fault.what
                               : fault.file + ": " + fault.where + ": " + fault.what;
}

}  // namespace content_check
