// Checks of what the executable is given, made before anything starts, so that a wrong path
// ends the run with one clear line instead of a game without pictures.
#pragma once

#include <string>

namespace host {

// Empty when `path` is a folder that can be read and holds something; otherwise why not.
std::string checkAssetFolder(const std::string& path);

}  // namespace host
