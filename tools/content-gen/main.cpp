// content-gen: builds the asset folder from the content folder and its manifests.
//   content-gen --content DIR --out DIR [--font FILE] [--jobs N]
// Exits 1 after listing every problem (bad manifest, bad entry, broken real file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/content-gen/ContentGen.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: content-gen --content DIR --out DIR [--font FILE] [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    contentgen::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (arg == "--content")
            options.contentDir = argv[++i];
        else if (arg == "--out")
            options.outDir = argv[++i];
        else if (arg == "--font")
            options.fontPaths.push_back(argv[++i]);
        else if (arg == "--jobs")
            options.jobs = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (options.contentDir.empty() || options.outDir.empty())
        return usage();

    contentgen::Report report = contentgen::generateContent(options);
    for (const std::string& error : report.errors)
        std::fprintf(stderr, "content-gen: %s\n", error.c_str());
    if (!report.written.empty() || report.removed > 0) {
        std::printf("content-gen: %zu written, %d unchanged, %d removed%s\n", report.written.size(),
                    report.unchanged, report.removed,
                    report.labels ? "" : " (no label font found: pictures have no text)");
    }
    return report.errors.empty() ? 0 : 1;
}
