// The build index as a JSON file beside the outputs.
#include "tools/content-gen/BuildIndex.h"

#include <jansson.h>

#include "tools/content-gen/FileOps.h"

namespace contentgen {

namespace {

// Loads and saves the record of built outputs as JSON: a version number and an object keyed by
// output path. Reading yields entries only when the version matches, so raising kIndexVersion
// makes the next run start from an empty index. Writing goes to a temporary file, which
// replaceFile then renames over the old index.
constexpr int kIndexVersion = 1;

}  // namespace

BuildIndex readIndex(const std::filesystem::path& outDir) {
    BuildIndex index;
    json_error_t error;
    json_t* root = json_load_file((outDir / kIndexFile).c_str(), 0, &error);
    if (!root)
        return index;
    json_t* outputs = json_object_get(root, "outputs");
    if (json_integer_value(json_object_get(root, "version")) == kIndexVersion &&
        json_is_object(outputs)) {
        const char* file;
        json_t* entry;
        json_object_foreach(outputs, file, entry) {
            const char* recipe = json_string_value(json_object_get(entry, "recipe"));
            json_t* size = json_object_get(entry, "size");
            // An entry without a text recipe or an integer size is dropped, and its output is then
            // remade. The recipe is copied into a std::string, as the pointer dies with root.
            if (recipe && json_is_integer(size))
                index[file] =
                    IndexEntry{recipe, static_cast<std::uintmax_t>(json_integer_value(size))};
        }
    }
    json_decref(root);
    return index;
}

bool writeIndex(const std::filesystem::path& outDir, const BuildIndex& index, std::string& error) {
    json_t* outputs = json_object();
    for (const auto& [file, entry] : index) {
        json_object_set_new(outputs, file.c_str(),
                            json_pack("{s:s, s:I}", "recipe", entry.recipe.c_str(), "size",
                                      static_cast<json_int_t>(entry.size)));
    }
    // The "o" format takes over the reference to outputs, so releasing root below frees both.
    json_t* root = json_pack("{s:i, s:o}", "version", kIndexVersion, "outputs", outputs);
    std::filesystem::path target = outDir / kIndexFile;
    std::filesystem::path temp = temporaryPathFor(target);
    bool ok = json_dump_file(root, temp.c_str(), JSON_INDENT(1) | JSON_SORT_KEYS) == 0;
    json_decref(root);
    if (!ok) {
        error = "cannot write " + temp.string();
        return false;
    }
    return replaceFile(temp, target, error);
}

}  // namespace contentgen
