// Download temporaries: their names, and clearing the ones an ended process left behind.
#include "engine/net/detail/TemporaryFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/net/Downloader.h"

namespace engine {

namespace net::detail {

namespace {
// Names a download's temporary file after its target and recognises such names again, so that
// files an interrupted run left in a folder can be deleted.
constexpr std::string_view kTemporaryMark = ".download-";
constexpr std::size_t kTemporaryTail = 6;  // the XXXXXX of mkstemp
}  // namespace

std::string temporaryPattern(const std::string& target) {
    return target + std::string(kTemporaryMark) + std::string(kTemporaryTail, 'X');
}

bool isTemporaryName(std::string_view name) {
    // The extra 1 demands a target name before the mark: 10 + 6 + 1 makes 17 the shortest match.
    if (name.size() < kTemporaryMark.size() + kTemporaryTail + 1)
        return false;
    std::string_view tail = name.substr(name.size() - kTemporaryTail);
    std::string_view mark =
        name.substr(name.size() - kTemporaryTail - kTemporaryMark.size(), kTemporaryMark.size());
    return mark == kTemporaryMark && std::all_of(tail.begin(), tail.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace net::detail

std::size_t Downloader::removeLeftoverFiles(const std::string& folder) {
    std::error_code error;
    std::size_t removed = 0;
    // Only this folder is read, not its subfolders; one that cannot be opened yields no entries
    // and so 0. Temporaries of downloads still running match too, so none should be writing here.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (net::detail::isTemporaryName(name) && entry.is_regular_file(error) &&
            std::filesystem::remove(entry.path(), error))
            ++removed;
    }
    return removed;
}

}  // namespace engine
