// The window's real-time loop and the headless virtual clock.
#include "host/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Director.h"
#include "engine/net/Transfers.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// While transfers run, game time may not run ahead of the wall clock: the point where the
// current stretch of paced frames began, in both clocks.
struct Pacer {
    bool pacing = false;
    Clock::time_point wallStart;
    double gameStart = 0;
};
Pacer pacer;

// How long the window sleeps at a time in the background when no event comes, and while
// transfers are under way, which go on meanwhile.
constexpr int kBackgroundWaitMilliseconds = 500;
constexpr int kTransferWaitMilliseconds = 30;

}  // namespace

void stepHeadlessFrame() {
    engine::Director& director = engine::Director::instance();
#ifdef __EMSCRIPTEN__
    // In a web page a script run never gives the browser back its turn, so a transfer cannot
    // answer during it however long it sleeps: game time runs on unpaced there.
    const bool pace = false;
#else
    const bool pace = true;
#endif
    if (pace && engine::net::transfersInFlight() > 0) {
        if (!pacer.pacing) {
            pacer = {true, Clock::now(), director.totalTime()};
        }
        double ahead = (director.totalTime() - pacer.gameStart) -
                       std::chrono::duration<double>(Clock::now() - pacer.wallStart).count();
        if (ahead > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    } else {
        pacer.pacing = false;
    }
    director.mainLoop(director.animationInterval());
    // A screen capture taken this frame is written before the next one, so its answer comes
    // on the next frame on every run, however long the writing takes.
    if (auto* renderer = dynamic_cast<engine::Renderer*>(director.frameDrawer()))
        renderer->waitForCaptures();
}

void passTimeInBackground(double seconds) {
    engine::Director& director = engine::Director::instance();
    if (auto* renderer = dynamic_cast<engine::Renderer*>(director.frameDrawer()))
        renderer->waitForCaptures();
    // Transfers go on in real time; once none is left, nothing outside can change any more.
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(std::max(seconds, 0.0)));
    auto step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(director.animationInterval()));
    director.runBackgroundHooks();
    while (engine::net::transfersInFlight() > 0 && Clock::now() < end) {
        std::this_thread::sleep_for(std::min(step, end - Clock::now()));
        director.runBackgroundHooks();
    }
    // Game time stood still meanwhile: pacing starts afresh rather than racing to catch up.
    pacer.pacing = false;
}

void advanceHeadless(double seconds) {
    engine::Director& director = engine::Director::instance();
    if (director.isInBackground()) {
        passTimeInBackground(seconds);
        return;
    }
    long frames = std::lround(seconds / director.animationInterval());
    for (long i = 0; i < frames && !director.isEndRequested(); ++i)
        stepHeadlessFrame();
}

int runWindowLoop(engine::Window& window, engine::Renderer& renderer) {
    engine::Director& director = engine::Director::instance();
    director.setFrameDrawer(&renderer);
    auto next = Clock::now();
    while (!director.isEndRequested()) {
        if (director.isInBackground()) {
            bool transfers = engine::net::transfersInFlight() > 0;
            window.waitForEvents(transfers ? kTransferWaitMilliseconds
                                           : kBackgroundWaitMilliseconds);
            director.runBackgroundHooks();
            next = Clock::now();
            continue;
        }
        window.pumpEvents();
        if (director.isInBackground())
            continue;
        auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director.animationInterval()));
        director.mainLoop(director.animationInterval());
        next += interval;
        auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else if (now - next > interval * 4) {
            next = now;  // fell far behind (a stall): do not race to catch up
        }
    }
    director.setFrameDrawer(nullptr);
    return engine::Device::instance().exitStatus();
}

}  // namespace host
