// Shared reading of manifest JSON: loading a file with its error line, and checked field access
// on one entry, which names the manifest, the entry and the field in every message.
#pragma once

#include <jansson.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace contentgen {

// Owns a Jansson value.
struct JsonRef {
    json_t* value = nullptr;
    explicit JsonRef(json_t* v = nullptr) : value(v) {}
    JsonRef(const JsonRef&) = delete;
    JsonRef& operator=(const JsonRef&) = delete;
    ~JsonRef() { json_decref(value); }
};

// Loads a manifest and returns the array under `listKey` ("pictures" or "sounds"), or null after
// adding an error. The root keeps the array alive.
json_t* loadManifestList(const std::filesystem::path& manifest, const char* listKey, JsonRef& root,
                         std::vector<std::string>& errors);

// Field access on one manifest entry. Each read marks the field as known; `finish` reports the
// fields no read asked for, which are almost always typos ("colour", "sizes").
class EntryReader {
public:
    EntryReader(json_t* entry, std::string where, std::vector<std::string>& errors)
        : entry_(entry), where_(std::move(where)), errors_(errors) {}

    bool has(const char* field);
    std::optional<std::string> text(const char* field);
    std::optional<double> number(const char* field);
    // A JSON array of exactly two positive integers.
    std::optional<std::pair<int, int>> size(const char* field, int largest);
    // A JSON array of strings.
    std::optional<std::vector<std::string>> texts(const char* field);

    void error(const std::string& message);
    void setWhere(std::string where) { where_ = std::move(where); }
    bool failed() const { return failed_; }
    void finish();

private:
    json_t* field(const char* name);

    json_t* entry_;
    std::string where_;
    std::vector<std::string>& errors_;
    std::set<std::string> known_;
    bool failed_ = false;
};

// Checks an output file name: relative, forward slashes, no "." or ".." parts, the given
// extension. Returns the problem, or an empty string when the name is fine.
std::string fileNameProblem(const std::string& file, const char* extension);

}  // namespace contentgen
