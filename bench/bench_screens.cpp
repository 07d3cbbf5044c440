// Every screen's busiest frame drawn with SDL's software renderer and with the engine's pixman
// canvas, in the same run, one after the other so that a busy machine slows both alike.
//
// Prints one line a screen, "NAME: sdl X ms, pixman Y ms, ratio R" (medians of paired draws),
// then "worst screen: NAME pixman X.XX ms, ratio to sdl R.RR" over the game's screens (the
// 200-sprite scene of bench_draw is measured too, as a load, not a screen). Run with the game's
// asset folder built; `--draws N` sets the draws per side (default 60), `--save DIR` writes each
// screen's frame as drawn by pixman to DIR/NAME.png.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ScreenFrames.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/ScreenCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double sdl = 0, pixman = 0;
};

Timing timeBothWays(const screens::RecordedFrame& frame, int draws) {
    screens::SdlSoftwareDrawer sdl;
    screens::PixmanDrawer pixman;
    sdl.draw(frame);  // uploads and premultiplies once, outside the timing
    pixman.draw(frame);
    std::vector<double> sdlMs, pixmanMs;
    for (int i = 0; i < draws; ++i) {
        Clock::time_point t0 = Clock::now();
        sdl.draw(frame);
        Clock::time_point t1 = Clock::now();
        pixman.draw(frame);
        Clock::time_point t2 = Clock::now();
        sdlMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        pixmanMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {median(sdlMs), median(pixmanMs)};
}

}  // namespace

int main(int argc, char** argv) {
    int draws = 60;
    std::string saveFolder;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--draws") == 0)
            draws = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--save") == 0)
            saveFolder = argv[i + 1];
    }
    engine::setLogEcho(false);
    SDL_Init(0);

    struct Entry {
        std::string name;
        screens::RecordedFrame frame;
        bool isScreen = true;
    };
    std::vector<Entry> entries;
    for (const screens::ScreenScript& screen : screens::screenScripts()) {
        Entry entry{screen.name, {}, true};
        std::string error;
        if (!screens::recordBusiestFrame(std::string(PLAY_SCRIPTS_DIR) + "/" + screen.script,
                                         screen.screen, BENCH_ASSETS_DIR, entry.frame, error))
            std::fprintf(stderr, "%s: %s (its busiest frame so far is drawn)\n", screen.name,
                         error.c_str());
        entries.push_back(std::move(entry));
    }
    entries.push_back({"200-sprite scene", {}, false});
    screens::recordDemoCrowd(entries.back().frame);

    std::string worst;
    Timing worstTiming;
    for (const Entry& entry : entries) {
        Timing t = timeBothWays(entry.frame, draws);
        double ratio = t.sdl > 0 ? t.pixman / t.sdl : 0;
        std::printf("%s: sdl %.2f ms, pixman %.2f ms, ratio %.2f  (%zu quads)\n",
                    entry.name.c_str(), t.sdl, t.pixman, ratio, entry.frame.quads());
        std::fflush(stdout);
        if (!saveFolder.empty()) {
            screens::PixmanDrawer pixman;
            pixman.draw(entry.frame);
            std::vector<std::uint8_t> rgba;
            pixman.read(rgba);
            engine::writePng(saveFolder + "/" + entry.name + ".png", rgba.data(), screens::kWidth,
                             screens::kHeight, screens::kWidth * 4);
        }
        if (entry.isScreen && (worst.empty() || t.pixman > worstTiming.pixman)) {
            worst = entry.name;
            worstTiming = t;
        }
    }
    std::printf("worst screen: %s pixman %.2f ms, ratio to sdl %.2f\n", worst.c_str(),
                worstTiming.pixman, worstTiming.sdl > 0 ? worstTiming.pixman / worstTiming.sdl : 0);
    entries.clear();
    engine::Director::instance().reset();
    SDL_Quit();
    return 0;
}
