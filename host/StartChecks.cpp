// Checking the asset folder before start.
#include "host/StartChecks.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host {

namespace fs = std::filesystem;

// Takes a path through four tests, each resting on the one before it (it exists, it is a folder,
// it opens, it holds an entry), and answers with the text of the first that fails.
std::string checkAssetFolder(const std::string& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return "no assets folder '" + path + "'";
    if (!fs::is_directory(status))
        return "the assets path '" + path + "' is not a folder";
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return "cannot read the assets folder '" + path + "': " + std::strerror(errno);
    bool empty = true;
    while (dirent* entry = ::readdir(dir)) {
        // The entries "." and ".." are the folder itself and its parent, so they don't count; one
        // other name, even a hidden file, settles it.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    if (empty)
        return "the assets folder '" + path + "' is empty";
    return {};
}

}  // namespace host
