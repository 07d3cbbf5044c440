// The game's start-up, measured from outside: the game executable started headless on a play
// script with no commands (it launches, runs its start scene's first frame and exits) against
// the same executable printing its help (the dynamic loader and the options alone). The
// settings store lives in a temporary folder that every run reuses, as a phone's does.
//
// BENCH_STARTUP_GAME in the environment names another executable to time (an older build, to
// compare), started with the built asset folder all the same.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path& dataFolder() {
    static fs::path folder;
    return folder;
}

// Runs the game with `args`, its output thrown away; false unless it exits with status 0.
bool runGame(const std::vector<std::string>& args) {
    const char* other = std::getenv("BENCH_STARTUP_GAME");
    std::vector<std::string> all = {other && *other ? other : BENCH_GAME_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runEach(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (!runGame(args)) {
            state.SkipWithError("the game did not exit with status 0");
            return;
        }
    }
}

void startToExit(benchmark::State& state) {
    fs::path script = dataFolder() / "nothing.play";
    std::ofstream(script) << "# launch, and end the run at once\n";
    runEach(state, {"--script", script.string(), "--assets", BENCH_ASSETS_DIR, "--data-dir",
                    dataFolder().string()});
}
BENCHMARK(startToExit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void loaderAndOptions(benchmark::State& state) {
    runEach(state, {"--help"});
}
BENCHMARK(loaderAndOptions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "bench-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_startup: cannot make a temporary folder\n");
        return 1;
    }
    dataFolder() = pattern;
    bench::RecordingReporter reporter;
    bool ran = bench::runBenchmarks(argc, argv, reporter);
    std::error_code ec;
    fs::remove_all(dataFolder(), ec);
    if (!ran)
        return 1;
    if (reporter.micros.count("startToExit"))
        std::printf("start-up ms: %.1f\n", reporter.micros["startToExit"] / 1000);
    if (reporter.micros.count("loaderAndOptions"))
        std::printf("loader and options ms: %.1f\n", reporter.micros["loaderAndOptions"] / 1000);
    return 0;
}
