// Setting up the engine for the desktop: folders, the settings store, audio, the drawing target.
#pragma once

#include <memory>
#include <string>

#include "host/Options.h"

namespace engine {
class Renderer;
class Window;
}  // namespace engine

namespace host {

struct HostEnvironment {
    std::string assetRoot;
    std::string dataDir;
    std::unique_ptr<engine::Window> window;      // null when headless
    std::unique_ptr<engine::Renderer> renderer;  // window or offscreen
    bool realSound = false;
};

// The folder of the running executable's build ("<exe>/../assets"), or "assets".
std::string defaultAssetRoot();
// "$XDG_DATA_HOME/tamberlune", else "~/.local/share/tamberlune", else "./tamberlune-data".
std::string defaultDataDir();
// The data folder the options name, or the default one.
std::string dataFolderOf(const Options& options);

// Points the engine at the folders, opens a window (unless `headless`) or an offscreen target,
// and picks the audio backend. Answers false with `error` when nothing can be drawn to.
bool setUpHost(const Options& options, bool headless, HostEnvironment& env, std::string& error);
// Releases what setUpHost made, in a safe order.
void tearDownHost(HostEnvironment& env);

}  // namespace host
