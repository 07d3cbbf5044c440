// content-gen: builds the asset folder from the content folder and its manifests.
//   content-gen --content DIR --out DIR [--font FILE] [--jobs N] [--web-icons DIR]
// With --web-icons, the web page's icons of content/web-icons.json are then drawn into DIR from
// the pictures just built.
// Exits 1 after listing every problem (bad manifest, bad entry, broken real file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/content-gen/ContentGen.h"
#include "tools/content-gen/Manifest.h"
#include "tools/content-gen/WebIcons.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: content-gen --content DIR --out DIR [--font FILE] [--jobs N] "
                 "[--web-icons DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    contentgen::Options options;
    std::string webIcons;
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
        else if (arg == "--web-icons")
            webIcons = argv[++i];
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
    if (!report.errors.empty())
        return 1;
    if (!webIcons.empty()) {
        std::vector<std::string> errors, written;
        auto recipes =
            contentgen::loadIconManifest(options.contentDir / contentgen::kWebIconManifest, errors);
        if (errors.empty())
            contentgen::makeWebIcons(recipes, options.outDir, webIcons, written, errors);
        for (const std::string& error : errors)
            std::fprintf(stderr, "content-gen: %s\n", error.c_str());
        if (!written.empty())
            std::printf("content-gen: %zu web icons written\n", written.size());
        return errors.empty() ? 0 : 1;
    }
    return 0;
}
