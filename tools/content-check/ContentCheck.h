// The content checker: reads every scene file of a content folder and lists what the game
// would trip over (broken files, missing pictures or nested files, track paths that lead
// nowhere, clips past the timeline, siblings sharing a name, tap targets that overlap).
#pragma once

#include <string>
#include <vector>

namespace content_check {

struct Fault {
    std::string file;   // below the content folder
    std::string where;  // the entry, clip or track; empty for the file as a whole
    std::string what;
};

struct Options {
    std::string contentDir;
    // Folders below the content folder where names are also looked up, as the game does.
    std::vector<std::string> searchPaths;
};

// The folders the game searches, used when no --search-path is given.
std::vector<std::string> defaultSearchPaths();

// Every fault of the content folder, file by file in name order. A folder that cannot be read
// is one fault.
std::vector<Fault> checkContent(const Options& options);

// "file: where: what" (or "file: what").
std::string describe(const Fault& fault);

}  // namespace content_check
