// Checking the asset and data folders before start.
#include "host/StartChecks.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/TerminalText.h"

namespace host {

namespace fs = std::filesystem;

std::string checkAssetFolder(const std::string& path) {
    std::string shown = terminalText(path);
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return "no assets folder '" + shown + "'";
    if (!fs::is_directory(status))
        return "the assets path '" + shown + "' is not a folder";
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return "cannot read the assets folder '" + shown + "': " + std::strerror(errno);
    bool empty = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    if (empty)
        return "the assets folder '" + shown + "' is empty";
    // Every scene the game shows is a file under scenes/: without it the folder is something
    // else, and the game would start with nothing to show.
    if (!fs::is_directory(fs::path(path) / "scenes", ec))
        return "the assets folder '" + shown + "' holds no game content (it has no scenes folder)";
    return {};
}

std::string prepareDataFolder(const std::string& path) {
    std::string shown = terminalText(path);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        return "cannot make the data folder '" + shown + "': " + ec.message();
    if (!fs::is_directory(path, ec))
        return "the data folder '" + shown + "' is not a folder";
    return {};
}

}  // namespace host
