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

void runOneFrame() {
    engine::Director& director = engine::Director::instance();
    double start = emscripten_get_now();
    loop.window->pumpEvents();
    director.mainLoop(director.animationInterval());
    double ms = emscripten_get_now() - start;
    loop.busiestMs = ms > loop.busiestMs ? ms : loop.busiestMs;
    loop.totalMs += ms;
    ++loop.frames;
    const auto& photos = loop.javaPart->savedPhotos();
    for (; loop.photosOffered < photos.size(); ++loop.photosOffered) {
        const std::string& path = photos[loop.photosOffered];
        EM_ASM({ Module.tamberlunePage.offerPhoto(UTF8ToString($0)); }, path.c_str());
    }
    if (director.isEndRequested()) {
        // The game asked to end (its exit dialog): the page says so instead of closing itself.
        emscripten_cancel_main_loop();
        EM_ASM({ Module.tamberlunePage.ended(); });
    }
}

// The game's window is the whole page: the canvas takes the page's size and the game stretches
// its design area over it exactly, as on a device's screen.
void fitToPage() {
    int width = EM_ASM_INT({ return window.innerWidth; });
    int height = EM_ASM_INT({ return window.innerHeight; });
    if (width > 0 && height > 0)
        SDL_SetWindowSize(loop.window->sdlWindow(), width, height);
}

EM_BOOL onPageResized(int, const EmscriptenUiEvent*, void*) {
    fitToPage();
    return EM_FALSE;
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
    fitToPage();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                   onPageResized);
    int fps = static_cast<int>(1.0 / director.animationInterval() + 0.5);
    reportReady();
    // simulate_infinite_loop: main() never returns, so what it set up stays alive.
    emscripten_set_main_loop(runOneFrame, fps, 1);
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

// Whether a node of the running scene is shown (as a play script's "expect visible" sees it).
extern "C" EMSCRIPTEN_KEEPALIVE int tamberlune_node_visible(const char* text) {
    host::ScriptTarget target;
    if (!text || !host::parseScriptTarget(text, &target))
        return 0;
    engine::Node* node = host::ScriptRunner::findTarget(target);
    return node && engine::HeadlessDriver::isShown(node) ? 1 : 0;
}
