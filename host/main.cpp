// The game executable: a window where there is a display, headless on the virtual clock otherwise.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/DemoScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Scene.h"
#include "host/FrameLoop.h"
#include "host/HostSetup.h"
#include "host/Options.h"

namespace {

// The engine's own demo: a crowd of sprites, shown in the window, or played headless for a few
// seconds with a screenshot at the end.
int runEngineDemo(host::HostEnvironment& env) {
    engine::Director& director = engine::Director::instance();
    director.setAnimationInterval(1.0 / 30);
    demo::registerDemoPictures();
    director.runWithScene(demo::createDemoScene());
    if (env.window)
        return host::runWindowLoop(*env.window, *env.renderer);

    std::string folder = env.dataDir + "/demo";
    std::filesystem::create_directories(folder);
    std::printf("demo: engine demo scene, 200 sprites, 3 s of game time\n");
    for (int second = 1; second <= 3; ++second) {
        host::advanceHeadless(1.0);
        std::string shot = folder + "/engine-demo-" + std::to_string(second) + "s.png";
        bool ok = env.renderer->saveScreenshot(director, shot);
        std::printf("demo: %.1f s, frame %llu, screenshot %s%s\n", director.totalTime(),
                    static_cast<unsigned long long>(director.frameCount()), shot.c_str(),
                    ok ? "" : " (could not be written)");
    }
    std::printf("demo: screenshots are in %s\n", folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    host::ParseResult parsed = host::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tamberlune: %s\n", parsed.error.c_str());
        return 2;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usageText().c_str(), stdout);
        return 0;
    }
    bool headless = options.headless || !engine::Window::hasDisplay();
    if (headless && !options.headless) {
        std::printf("tamberlune: no display found, running headless\n");
    }
    engine::setLogEcho(!headless || std::getenv("TAMBERLUNE_VERBOSE") != nullptr);

    host::HostEnvironment env;
    std::string error;
    if (!host::setUpHost(options, headless, env, error)) {
        std::fprintf(stderr, "tamberlune: %s\n", error.c_str());
        return 1;
    }
    int status = runEngineDemo(env);
    host::tearDownHost(env);
    return status;
}
