// File helpers of the generator: temporary names, rename into place, and the quick signature
// checks that tell a real PNG or MP3 from something misnamed.
#pragma once

#include <filesystem>
#include <string>

namespace contentgen {

// A sibling of `target` to write first and rename into place when complete.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

// Renames `temp` over `target`. Returns false and sets `error` (and removes `temp`) on failure.
bool replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error);

// Whether the file starts with the PNG signature.
bool looksLikePng(const std::filesystem::path& file);
// Whether the file starts with an ID3 tag or an MPEG audio frame header.
bool looksLikeMp3(const std::filesystem::path& file);

}  // namespace contentgen
