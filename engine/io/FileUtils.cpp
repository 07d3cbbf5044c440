// Search-path lookup and the writable folder.
#include "engine/io/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

// Resolves names to existing regular files, trying the asset root before the search paths, and
// supplies the folder for writing. One shared instance holds these settings, so a change affects
// every later lookup, including those made by readText().
FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

void FileUtils::setAssetRoot(const std::string& root) {
    root_ = root;
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(path);
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_ = std::move(paths);
}

static bool isRegularFile(const fs::path& p) {
    // With an error code, a failed query counts as "not a file" instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return {};
    fs::path given(name);
    if (given.is_absolute())
        return isRegularFile(given) ? name : std::string();
    fs::path root(root_);
    if (isRegularFile(root / given))
        return (root / given).string();
    // The first match wins, so an earlier search path hides a file of the same name in a later
    // one.
    for (const std::string& search : searchPaths_) {
        fs::path candidate = root / search / given;
        if (isRegularFile(candidate))
            return candidate.string();
    }
    return {};
}

std::string FileUtils::writablePath() const {
    std::string folder = writable_;
    if (folder.empty())
        folder = "data";
    // A failed creation is not reported; the path is returned either way.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

void FileUtils::setWritablePath(const std::string& folder) {
    writable_ = folder;
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty())
        return std::nullopt;
    // Binary mode keeps line endings as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file gives an empty string, not nullopt.
    return out.str();
}

}  // namespace engine
