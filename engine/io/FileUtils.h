// Finding files: the asset root, search paths, and the writable folder.
//
// A name is looked up as given (absolute paths as they are), then under the asset root joined
// with each search path in order, the root itself first. So with the search path "sounds",
// both "sounds/x.mp3" and "x.mp3" resolve to <root>/sounds/x.mp3.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // The folder that holds the assets (default: "assets" beside the working directory).
    const std::string& assetRoot() const { return root_; }
    void setAssetRoot(const std::string& root);

    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path);  // appended at the end
    void setSearchPaths(std::vector<std::string> paths);

    // The full path of an existing file, or empty when it is nowhere to be found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

    // The folder the game may write to (store, downloads, captures); ends with '/'. Created on
    // first use; "data" under the working directory unless the host sets one.
    std::string writablePath() const;
    void setWritablePath(const std::string& folder);

    // Reads a whole file (found through the search paths); nullopt when missing or unreadable.
    std::optional<std::string> readText(const std::string& name) const;

private:
    std::string root_ = "assets";
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace engine
