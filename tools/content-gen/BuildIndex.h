// The record of what the last run wrote into the output folder: for each output file, the hash
// of what it was made from and its size. A run remakes only the outputs whose hash changed or
// whose file is gone, and removes only files that an earlier run made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace contentgen {

inline constexpr const char* kIndexFile = ".content-gen-index.json";

struct IndexEntry {
    std::string recipe;       // hash of the recipe, or of the copied file's size and time
    std::uintmax_t size = 0;  // bytes written

    bool operator==(const IndexEntry&) const = default;
};

using BuildIndex = std::map<std::string, IndexEntry>;  // by output path relative to the folder

// Reads the index of an output folder; a missing or unreadable index is empty (all is remade).
BuildIndex readIndex(const std::filesystem::path& outDir);

// Writes the index through a temporary file, so a crash leaves the old index or the new one.
bool writeIndex(const std::filesystem::path& outDir, const BuildIndex& index, std::string& error);

}  // namespace contentgen
