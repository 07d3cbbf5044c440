// The page side of the browser build: calls into the page's script (page.js) and the entries the
// page calls back.
#include "host/web/WebPage.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/io/KeyValueStore.h"
#include "engine/platform/Device.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "host/DesktopJavaPart.h"
#include "host/PlayScript.h"
#include "host/ScriptRunner.h"
#include "host/Trace.h"

namespace host::web {

namespace {

struct PageLoop {
    engine::Window* window = nullptr;
    DesktopJavaPart* javaPart = nullptr;
    std::size_t photosOffered = 0;
    // The time each frame's work took (events, update, drawing), since the page last asked.
    double busiestMs = 0;
    double totalMs = 0;
    long frames = 0;
};
PageLoop loop;

// Game time follows the page's clock: each animation frame advances the game by the wall time
// since the one before, in whole steps of the frame interval, so timelines run the same way
// however the frames fall. A late frame is caught up (a slow phone plays at the right speed),
// but by this many steps at most, so that a long stall is not replayed in a burst.
constexpr int kMostStepsPerFrame = 4;
struct PageClock {
    bool running = false;  // false after the background: the clock starts afresh
    double lastMs = 0;
    double owedSeconds = 0;  // wall time not yet turned into steps
};
PageClock clock;

// The backing store's pixels per CSS pixel, at most this many: above it the busiest screen
// drawn in software no longer holds 30 frames a second on a phone-sized page.
constexpr double kMostPixelsPerCssPixel = 2;

// The game's one finger from the page's touch events, queued for the next frame: the first
// touch that begins is the finger, other fingers neither move nor end it.
struct PendingTouch {
    engine::TouchPhase phase;
    engine::Vec2 pixel;
};
std::vector<PendingTouch> touches;
long fingerId = -1;  // the touch identifier of the finger, -1 while no finger is down
// The last touch handed to the window, and how many so far (a browser test reads them).
PendingTouch lastTouch{engine::TouchPhase::Cancelled, {}};
long touchesHanded = 0;

// How many steps this frame takes, from the wall clock.
int stepsDue(double nowMs, double interval) {
    if (!clock.running) {
        clock = {true, nowMs, interval};
    } else {
        clock.owedSeconds += (nowMs - clock.lastMs) / 1000.0;
        clock.lastMs = nowMs;
    }
    // A hair under a whole step counts as one: animation frames do not fall on exact ticks.
    int steps = static_cast<int>((clock.owedSeconds + interval * 0.05) / interval);
    if (steps > kMostStepsPerFrame) {
        steps = kMostStepsPerFrame;
        clock.owedSeconds = steps * interval;
    }
    clock.owedSeconds -= steps * interval;
    return steps;
}

void offerSavedPhotos() {
    const auto& photos = loop.javaPart->savedPhotos();
    for (; loop.photosOffered < photos.size(); ++loop.photosOffered) {
        const std::string& path = photos[loop.photosOffered];
        EM_ASM({ Module.tamberlunePage.offerPhoto(UTF8ToString($0)); }, path.c_str());
    }
}

void runOneFrame() {
    engine::Director& director = engine::Director::instance();
    double start = emscripten_get_now();
    loop.window->pumpEvents();
    for (const PendingTouch& touch : touches) {
        loop.window->fingerTouch(touch.phase, touch.pixel);
        lastTouch = touch;
        ++touchesHanded;
    }
    touches.clear();
    if (director.isInBackground()) {
        // Upright, the page still gives animation frames: none of them is the game's.
        clock.running = false;
        director.runBackgroundHooks();
        return;
    }
    double interval = director.animationInterval();
    int steps = stepsDue(start, interval);
    if (steps == 0)
        return;
    for (int i = 0; i < steps && !director.isEndRequested(); ++i)
        director.mainLoop(interval, i == steps - 1);
    double ms = emscripten_get_now() - start;
    loop.busiestMs = ms > loop.busiestMs ? ms : loop.busiestMs;
    loop.totalMs += ms;
    ++loop.frames;
    offerSavedPhotos();
    if (director.isEndRequested()) {
        // The game asked to end (its exit dialog): the page says so instead of closing itself.
        emscripten_cancel_main_loop();
        EM_ASM({ Module.tamberlunePage.ended(); });
    }
}

// The game's window is the whole page: the canvas covers the page's CSS size and its backing
// store has the screen's pixel density (capped), and the game stretches its design area over it
// exactly, as on a device's screen. Mouse and touch positions are scaled to the same pixels.
void fitToPage() {
    double cssWidth = EM_ASM_DOUBLE({ return window.innerWidth; });
    double cssHeight = EM_ASM_DOUBLE({ return window.innerHeight; });
    double ratio = EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });
    ratio = ratio < 1 ? 1 : ratio > kMostPixelsPerCssPixel ? kMostPixelsPerCssPixel : ratio;
    if (cssWidth <= 0 || cssHeight <= 0)
        return;
    SDL_SetWindowSize(loop.window->sdlWindow(), static_cast<int>(cssWidth * ratio + 0.5),
                      static_cast<int>(cssHeight * ratio + 0.5));
    emscripten_set_element_css_size("#canvas", cssWidth, cssHeight);
    EM_ASM({ Module.tamberlunePage.pixelRatio = $0; }, ratio);
}

EM_BOOL onPageResized(int, const EmscriptenUiEvent*, void*) {
    fitToPage();
    return EM_FALSE;
}

// A touch's place on the canvas in the window's pixels.
engine::Vec2 touchPixel(const EmscriptenTouchPoint& point) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    engine::Size pixels = loop.window->size();
    return {static_cast<float>(cssWidth > 0 ? point.targetX * pixels.width / cssWidth : 0),
            static_cast<float>(cssHeight > 0 ? point.targetY * pixels.height / cssHeight : 0)};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (!point.isChanged)
            continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (fingerId < 0) {
                fingerId = point.identifier;
                touches.push_back({engine::TouchPhase::Began, touchPixel(point)});
            }
            continue;
        }
        if (point.identifier != fingerId)
            continue;
        engine::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHMOVE ? engine::TouchPhase::Moved
                                   : type == EMSCRIPTEN_EVENT_TOUCHEND
                                       ? engine::TouchPhase::Ended
                                       : engine::TouchPhase::Cancelled;
        touches.push_back({phase, touchPixel(point)});
        if (phase != engine::TouchPhase::Moved)
            fingerId = -1;
    }
    // Handled: no scrolling, zooming or the mouse events a browser makes up from a touch.
    return EM_TRUE;
}

// SDL's page handlers for touches, resizes and the page's visibility make way for the page's
// own: the single finger with cancelled touches, the capped pixel density, and one place that
// decides the background (hidden, frozen or upright; page.js).
void takeOverPageEvents() {
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                   onPageResized);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
}

// A text of what boot.js decided (Module.deployment), empty when it is not there.
std::string deploymentText(const char* key) {
    char* text = reinterpret_cast<char*>(EM_ASM_INT(
        {
            var value = (Module.deployment || {})[UTF8ToString($0)];
            return stringToNewUTF8(typeof value == "string" ? value : "");
        },
        key));
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

}  // namespace

CheckedPageAddresses pageAddresses() {
    bool securePage = EM_ASM_INT({ return (Module.deployment || {}).secure ? 1 : 0; }) != 0;
    CheckedPageAddresses checked = checkPageAddresses(
        {deploymentText("promoServer"), deploymentText("promoServerFrom")},
        {deploymentText("privacyUrl"), deploymentText("privacyUrlFrom")}, securePage);
    for (const std::string& line : checked.refusals)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return checked;
}

void persistStoreWrites() {
    engine::KeyValueStore::instance().addWriteObserver(
        [](const std::string&, const engine::Value&) {
            EM_ASM({ Module.tamberlunePage.saveData(); });
        });
}

void openLinksInPage() {
    engine::Device::instance().setURLOpener([](const std::string& url) {
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            engine::logLine("page: no opener for " + url);
            return;
        }
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    });
}

void runPageLoop(engine::Window& window, engine::Renderer& renderer, DesktopJavaPart& javaPart) {
    loop.window = &window;
    loop.javaPart = &javaPart;
    engine::Director& director = engine::Director::instance();
    director.setFrameDrawer(&renderer);
    takeOverPageEvents();
    fitToPage();
    reportReady();
    // The browser's animation frames (none while the page is hidden); simulate_infinite_loop:
    // main() never returns, so what it set up stays alive.
    emscripten_set_main_loop(runOneFrame, 0, 1);
}

int bannerPixels() {
    // The heights phone banners have by the screen's height, in CSS pixels, reported in the
    // canvas's pixels as a device reports its banner.
    double cssHeight = EM_ASM_DOUBLE({ return window.innerHeight; });
    int css = cssHeight <= 400 ? 32 : cssHeight <= 720 ? 50 : 90;
    double ratio = EM_ASM_DOUBLE({ return Module.tamberlunePage.pixelRatio || 1; });
    return static_cast<int>(css * ratio + 0.5);
}

void reportReady() {
    EM_ASM({ Module.tamberlunePage.ready(); });
}

void reportSceneChanges() {
    engine::Director::instance().addSceneObserver([](engine::Scene* scene) {
        std::string name = screenClassName(scene);
        std::printf("page: %6.2f s  scene %s\n", engine::Director::instance().totalTime(),
                    name.c_str());
        std::fflush(stdout);
        EM_ASM({ Module.tamberlunePage.scene = UTF8ToString($0); }, name.c_str());
    });
}

void reportScriptResult(int status, const std::string& failure) {
    EM_ASM({ Module.tamberlunePage.scriptEnded($0, UTF8ToString($1)); }, status, failure.c_str());
}

}  // namespace host::web

// The page's back gesture (the browser's back button or swipe) is the game's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void tamberlune_back_key() {
    auto& dispatcher = engine::Director::instance().eventDispatcher();
    dispatcher.dispatchKey(engine::kKeyBack, true);
    dispatcher.dispatchKey(engine::kKeyBack, false);
}

// Where a node of the running scene (a play-script target: a/b/#tag, or "x,y" in design points)
// is in the canvas's pixels, as "x,y"; empty when there is no such node. Lets a browser test tap
// through the page's real mouse events.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tamberlune_target_pixel(const char* text) {
    static std::string answer;
    answer.clear();
    host::ScriptTarget target;
    if (!text || !host::parseScriptTarget(text, &target))
        return answer.c_str();
    engine::Vec2 point = target.point;
    if (!target.isPoint) {
        engine::Node* node = host::ScriptRunner::findTarget(target);
        if (!node)
            return answer.c_str();
        point = engine::HeadlessDriver::centreOf(node);
    }
    engine::Vec2 pixel = engine::Director::instance().displayView()->designToWindow().apply(point);
    answer = std::to_string(pixel.x) + "," + std::to_string(pixel.y);
    return answer.c_str();
}

// A stored key as text ("true", "12", ...), or "(absent)": lets a browser test see what the
// settings store kept across a reload.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tamberlune_stored(const char* key) {
    static std::string answer;
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    answer = key && store.hasKey(key) ? store.stringForKey(key) : "(absent)";
    return answer.c_str();
}

// The frames since the last call: "busiest ms,mean ms,count"; starts a new count.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tamberlune_frame_times() {
    static std::string answer;
    char text[96];
    std::snprintf(text, sizeof text, "%.2f,%.2f,%ld", host::web::loop.busiestMs,
                  host::web::loop.frames ? host::web::loop.totalMs / host::web::loop.frames : 0.0,
                  host::web::loop.frames);
    host::web::loop = {host::web::loop.window, host::web::loop.javaPart,
                       host::web::loop.photosOffered};
    answer = text;
    return answer.c_str();
}

// The page's background: hidden, frozen or held upright (1), or back in view (0).
extern "C" EMSCRIPTEN_KEEPALIVE void tamberlune_page_background(int background) {
    if (background)
        engine::Director::instance().enterBackground();
    else
        engine::Director::instance().enterForeground();
}

// The frames the game has run and its time so far: "frames,seconds" (both stand still in the
// background).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tamberlune_game_clock() {
    static std::string answer;
    char text[64];
    engine::Director& director = engine::Director::instance();
    std::snprintf(text, sizeof text, "%llu,%.3f",
                  static_cast<unsigned long long>(director.frameCount()), director.totalTime());
    answer = text;
    return answer.c_str();
}

// The last of the page's touches handed to the game, "PHASE x y count" in the canvas's pixels
// (PHASE Began, Moved, Ended or Cancelled); "none" before the first.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tamberlune_last_touch() {
    static std::string answer;
    static const char* const kPhases[] = {"Began", "Moved", "Ended", "Cancelled"};
    const auto& touch = host::web::lastTouch;
    char text[96];
    std::snprintf(text, sizeof text, "%s %.0f %.0f %ld", kPhases[static_cast<int>(touch.phase)],
                  touch.pixel.x, touch.pixel.y, host::web::touchesHanded);
    answer = host::web::touchesHanded ? text : "none";
    return answer.c_str();
}

// Whether a node of the running scene is shown (as a play script's "expect visible" sees it).
extern "C" EMSCRIPTEN_KEEPALIVE int tamberlune_node_visible(const char* text) {
    host::ScriptTarget target;
    if (!text || !host::parseScriptTarget(text, &target))
        return 0;
    engine::Node* node = host::ScriptRunner::findTarget(target);
    return node && engine::HeadlessDriver::isShown(node) ? 1 : 0;
}
