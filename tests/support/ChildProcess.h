// Test support: starting a helper program (a loopback server, another program holding a file)
// whose standard output the test reads. Header only.
#pragma once

#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts `args` (the program looked up on PATH) with its standard output on a pipe. Answers the
// pipe's reading end and sets `pid`, or answers -1 (and `pid` -1) when it cannot start.
inline int spawnReadingOutput(std::vector<std::string> args, pid_t* pid) {
    *pid = -1;
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        *pid = -1;
        return -1;
    }
    return out[0];
}

}  // namespace testsupport
