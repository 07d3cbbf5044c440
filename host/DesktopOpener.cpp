// Spawning the desktop's opener for web pages.
#include "host/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "engine/base/Log.h"

extern char** environ;

namespace host {

bool openOnDesktop(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    // Reap the opener without waiting for it.
    std::signal(SIGCHLD, SIG_IGN);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        engine::logLine("no desktop opener (xdg-open) for " + url);
        return false;
    }
    return true;
}

}  // namespace host
