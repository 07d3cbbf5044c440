// Checks of what the executable is given, made before anything starts, so that a wrong path
// ends the run with one clear line instead of a game without pictures.
#pragma once

#include <string>

namespace host {

// Empty when `path` is a folder that can be read and holds the game's content; otherwise why
// not.
std::string checkAssetFolder(const std::string& path);

// Makes the data folder where it is missing; empty when it is a folder now, otherwise why not.
// (Whether it can be written to, opening the log file there tells.)
std::string prepareDataFolder(const std::string& path);

}  // namespace host
