// content-check <content dir> [--search-path DIR]...: prints each fault, exits 0 when clean.
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "tools/content-check/ContentCheck.h"

// Turns the command line into options, hands them to checkContent and prints one line for each
// fault it returns, followed by a count. The exit code is 2 for a bad command line, 1 when there
// are faults and 0 when there are none. The default search paths apply only when no --search-path
// was given.
int main(int argc, char** argv) {
    content_check::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--search-path") == 0 && i + 1 < argc) {
            options.searchPaths.push_back(argv[++i]);
        } else if (argv[i][0] != '-' && options.contentDir.empty()) {
            options.contentDir = argv[i];
        } else {
            // An unknown option, a --search-path with no folder after it, or a second content
            // folder ends up here; clearing contentDir makes the test below print the usage.
            options.contentDir.clear();
            break;
        }
    }
    if (options.contentDir.empty()) {
        std::fprintf(
            stderr,
            "usage: content-check <content dir> [--search-path DIR]...\n"
            "  checks every scene file (*.csb) of the folder, and that no two tap targets\n"
            "  of one screen in its tap-targets.json overlap; without --search-path the\n"
            "  game's folders Armatures, misc, scenes, sounds and starsPop are searched\n");
        return 2;
    }
    if (options.searchPaths.empty())
        options.searchPaths = content_check::defaultSearchPaths();
    engine::setLogEcho(false);

    std::vector<content_check::Fault> faults = content_check::checkContent(options);
    for (const content_check::Fault& fault : faults)
        std::printf("%s\n", content_check::describe(fault).c_str());
    if (!faults.empty()) {
        std::printf("content-check: %zu fault%s in %s\n", faults.size(),
                    faults.size() == 1 ? "" : "s", options.contentDir.c_str());
        return 1;
    }
    std::printf("content-check: %s is clean\n", options.contentDir.c_str());
    return 0;
}
