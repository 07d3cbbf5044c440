// The temporary files a download writes beside its target before renaming it into place, shared
// by the libcurl downloader and the browser's.
#pragma once

#include <string>
#include <string_view>

namespace engine::net::detail {

// The mkstemp pattern of a temporary file for `target`: in the same folder, so the rename that
// puts it in place stays on one file system.
std::string temporaryPattern(const std::string& target);

// Whether `name` is such a file: "<target>.download-" and six letters or digits.
bool isTemporaryName(std::string_view name);

}  // namespace engine::net::detail
