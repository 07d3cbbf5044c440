// How long the frame loop stalls while a 960 x 640 screen capture is written.
//
// The headless game's loop runs the demo scene paced at 30 frames a second with the offscreen
// renderer; each round asks for a capture and keeps running frames until its callback arrives.
// The longest single frame in that time is the stall (the captured frame draws the scene and
// reads it back; the encoding runs on the worker meanwhile).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "bench/BenchSupport.h"
#include "engine/render/Renderer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double longestStallMs = 0;

void captureWhileRunning(benchmark::State& state) {
    Director& director = Director::instance();
    bench::useDemoDisplay();
    auto renderer = Renderer::createOffscreen({demo::kDemoWidth, demo::kDemoHeight});
    director.setFrameDrawer(renderer.get());
    director.runWithScene(demo::createDemoScene(200));
    director.mainLoop(1.0 / 30);

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-capture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "capture.png").string();

    const auto frameInterval = std::chrono::microseconds(1'000'000 / 30);
    double stallMs = 0, writeMs = 0, frames = 0;
    bool failed = false;
    for (auto _ : state) {
        bool done = false;
        renderer->captureScreen(path, [&](bool ok, const std::string&) {
            done = true;
            failed |= !ok;
        });
        Clock::time_point asked = Clock::now(), nextFrame = asked;
        while (!done) {
            Clock::time_point start = Clock::now();
            director.mainLoop(1.0 / 30);
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            stallMs = std::max(stallMs, ms);
            ++frames;
            nextFrame += frameInterval;
            std::this_thread::sleep_until(nextFrame);
        }
        writeMs += std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    }
    longestStallMs = std::max(longestStallMs, stallMs);
    state.counters["stall_ms"] = stallMs;
    state.counters["write_ms"] = writeMs / static_cast<double>(state.iterations());
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    if (failed)
        state.SkipWithError("a capture failed");

    renderer.reset();
    director.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(captureWhileRunning)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("capture stall ms: %.2f\n", longestStallMs);
    return 0;
}
