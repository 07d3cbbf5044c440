// One generator run: every manifest picture and sound into the output folder (a real file of the
// same name in the content folder is copied instead), every other content file copied as it is,
// and only what changed since the last run rewritten.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace contentgen {

struct Options {
    std::filesystem::path contentDir;
    std::filesystem::path outDir;
    std::vector<std::string> fontPaths;  // tried in order; empty means the default places
    int jobs = 0;                        // worker threads; 0 picks up to four
};

struct Report {
    std::vector<std::string> errors;   // one line each; any error makes the tool exit 1
    std::vector<std::string> written;  // outputs made or copied this run, relative paths
    int unchanged = 0;                 // outputs left as they were
    int removed = 0;                   // outputs of earlier runs no longer wanted
    bool labels = false;               // a font was found, so pictures carry their labels
};

Report generateContent(const Options& options);

}  // namespace contentgen
