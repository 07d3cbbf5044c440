// The overlap check: every screen's tappable boxes, listed in the content folder's
// "tap-targets.json", must lie apart, or one tap reaches two targets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/studio/SceneDefinition.h"
#include "tools/content-check/ContentCheck.h"

namespace content_check {

// The name of the list below the content folder.
inline constexpr const char* kTapTargetsFile = "tap-targets.json";

// What the check reads from the rest of the content.
class ContentLookup {
public:
    virtual ~ContentLookup() = default;
    // The parsed scene file of a name, null when it is missing or broken.
    virtual const engine::SceneFileDef* sceneFile(const std::string& name) = 0;
    // A picture's size in design points, nullopt when there is no such picture.
    virtual std::optional<engine::Size> pictureSize(const std::string& name) = 0;
};

// One tappable box of a screen, in design points.
struct TapBox {
    std::string label;
    engine::Rect box;
    std::string file;               // the scene file the box comes from; "" for a picture
    std::vector<std::string> path;  // its node path in that file
};

// Reads the list `text` (named `listName` in faults) and reports every pair of boxes of one
// screen that overlap by more than an edge, and every entry that cannot be placed. A node and
// a node below it in the same file do not count as overlapping: the game tests the inner one
// first, so a close button may sit on its picture.
std::vector<Fault> checkTapTargets(const std::string& listName, const std::string& text,
                                   ContentLookup& content);

// The box of node `path` of `file` with the timeline at `frame` (nullopt: as the entries stand),
// in the space of the file's root, showing `picture` when one is given; a message in `error`
// when the node or a size is missing.
std::optional<engine::Rect> nodeBox(ContentLookup& content, const std::string& file,
                                    const std::vector<std::string>& path, std::optional<int> frame,
                                    std::string* error, const std::string& picture = "");

}  // namespace content_check
