// Loading scene files: the node tree of a file, and (loaded a second time) its timeline.
//
// A file is read and parsed once per name; later loads build from the kept definitions, so a
// screen shown again reads no JSON. The format is described in content/README.md.
//
// Content errors ("scene file"): a missing file, malformed JSON (with its line and the parser's
// message), or fields that cannot be used (each named; the rest of the file loads). A failed
// file is reported once per name until purgeCache(), and loads as an empty node and a timeline
// without clips. Nothing here ever returns null. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/studio/SceneDefinition.h"

namespace engine {

class Node;
class Timeline;

class SceneFile {
public:
    // A new node tree (autoreleased) built from the file `file` (found through the search
    // paths); nested files are built in place. An empty node when the file cannot be used.
    static Node* createNode(const std::string& file);
    // A new timeline (autoreleased) of the file, to run on a node made from it.
    static Timeline* createTimeline(const std::string& file);

    // The parsed file, from the cache or read now; null when it cannot be used (reported).
    static std::shared_ptr<const SceneFileDef> definition(const std::string& file);
    // Forgets every parsed file (the next load reads the file again).
    static void purgeCache();
    // How many files are kept (failed ones included).
    static std::size_t cachedCount();
};

}  // namespace engine
