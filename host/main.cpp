// The game executable: the game in a window where there is a display; headless on the virtual
// clock with --headless, --script or --demo.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include "ads/Promotion.h"
#include "ads/mainAd.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "host/BannerStrip.h"
#include "host/DesktopJavaPart.h"
#include "host/DesktopOpener.h"
#include "host/FrameLoop.h"
#include "host/GameSession.h"
#include "host/HostSetup.h"
#include "host/LogFile.h"
#include "host/MemoryPolicy.h"
#include "host/Options.h"
#include "host/PlayScript.h"
#include "host/ScriptFile.h"
#include "host/ScriptRunner.h"
#include "host/SessionRecorder.h"
#include "host/StartChecks.h"
#include "host/TerminalText.h"
#include "host/Trace.h"

namespace {

// How long a bare --headless run lets the game go: through the start scene and the splash.
constexpr double kHeadlessLaunchSeconds = 10;

// What the log file in the data folder is called.
constexpr const char* kLogFileName = "tamberlune.log";

// An early end: its one line, and SDL shut down for whatever of it was started.
int refuse(const std::string& line, int status = 2) {
    std::fprintf(stderr, "tamberlune: %s\n", line.c_str());
    SDL_Quit();
    return status;
}

// Prints one line per scene change, with the game time.
std::size_t printSceneChanges(const char* prefix) {
    // Only the pointer is captured, so `prefix` must live as long as the observer; string literals
    // do.
    return engine::Director::instance().addSceneObserver([prefix](engine::Scene* scene) {
        std::printf("%s%6.2f s  scene %s\n", prefix, engine::Director::instance().totalTime(),
                    host::screenClassName(scene).c_str());
        // Shows the line at once even when the output goes to a pipe, where it would otherwise
        // wait in a buffer.
        std::fflush(stdout);
    });
}

int runScript(host::HostEnvironment& env, const std::string& scriptPath, bool demo) {
    std::string text;
    if (std::string why = host::readScriptFile(scriptPath, text); !why.empty()) {
        std::fprintf(stderr, "tamberlune: %s\n", why.c_str());
        return 2;
    }
    host::ParsedScript script = host::parsePlayScript(text);
    if (!script.ok()) {
        host::printErrorLines(scriptPath, script.errors);
        return 2;
    }
    host::GameSession game;
    host::ScriptRunner runner(game, env.renderer.get());
    std::string folder;
    if (demo) {
        folder = env.dataDir + "/demo-screenshots";
        std::filesystem::create_directories(folder);
        runner.screenshotFolder = folder;
        printSceneChanges("demo: ");
        runner.onScreenshot = [](const std::string& path) {
            std::printf("demo: %6.2f s  screenshot %s\n", engine::Director::instance().totalTime(),
                        path.c_str());
        };
    }
    host::ScriptResult result = runner.run(script);
    if (result.status != 0) {
        host::printErrorLines(scriptPath, {result.failure});
        return result.status;
    }
    if (demo) {
        std::printf("demo: done; screenshots of every screen are in %s\n", folder.c_str());
        std::printf(
            "demo: %llu picture files decoded\n",
            static_cast<unsigned long long>(engine::TextureCache::instance().decodeCount()));
    } else {
        std::printf("play: result passed (%.2f s of game time)\n",
                    engine::Director::instance().totalTime());
    }
    return 0;
}

// Starts the game as at launch, or at `level` when one is given.
void startGame(host::GameSession& game, int level) {
    // Zero stands for no level given, so only a positive number skips the normal launch.
    if (level > 0)
        game.startLevel(level);
    else
        game.launch();
}

int runHeadlessLaunch(int level) {
    // Registered before the game starts, so that the very first scene is printed too.
    printSceneChanges("");
    host::GameSession game;
    startGame(game, level);
    host::advanceHeadless(kHeadlessLaunchSeconds);
    std::printf("%6.2f s  headless run ended\n", engine::Director::instance().totalTime());
    return 0;
}

int runWindow(const host::Options& options, host::HostEnvironment& env,
              host::SessionRecorder* recorder) {
    host::DesktopJavaSettings java;
    java.bannerHeight = options.bannerHeight;
    java.writableFolder = engine::FileUtils::instance().writablePath();
    java.galleryFolder = env.dataDir + "/gallery";
    host::DesktopJavaPart javaPart(java);
    javaPart.attach();
    // While the stand-in shows a banner, a strip across the top of the window stands for it.
    env.renderer->setWindowOverlay([&javaPart](SDL_Renderer* renderer, engine::Size pixels) {
        host::drawBannerStrip(javaPart, renderer, pixels);
    });
    // Web pages go to the desktop's opener; store links are only logged and traced.
    engine::Device::instance().setURLOpener(
        [](const std::string& url) { host::openOnDesktop(url); });
    host::GameSession game;
    // Has to come before the start: the closing checks compare against the values noted here, and
    // the game could already change them while launching.
    if (recorder)
        recorder->begin(options.seed, options.level);
    startGame(game, options.level);
    if (recorder)
        recorder->attach(*env.window);
    int status = host::runWindowLoop(*env.window, *env.renderer);
    // Runs while the session and the window still exist, since the last checks ask which screen is
    // showing.
    if (recorder)
        recorder->finish();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    host::returnLargeBuffersToSystem();
    host::ParseResult parsed = host::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tamberlune: %s\n", parsed.error.c_str());
        return 2;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usageText(host::dataFolderOf(options)).c_str(), stdout);
        return 0;
    }
    if (!options.assets.empty()) {
        if (std::string why = host::checkAssetFolder(options.assets); !why.empty())
            return refuse(why);
    }
    // Everything that can be refused is refused before the display is looked at: once the video
    // system has been up, the system's libraries leave allocations behind that the sanitizer
    // build reports as leaks, whatever is shut down.
    const char* const kNotHeadless =
        "--record records a session in the window; it cannot run headless (with --headless, "
        "--script, --demo or without a display)";
    if (!options.record.empty() && options.headless)
        return refuse(kNotHeadless);
    if (options.level > 0 && (!options.script.empty() || options.demo))
        return refuse(
            "--level does not go with --script or --demo (a script starts a level with its own "
            "'level N' line)");
    // An unwritable script is refused before anything has started.
    std::unique_ptr<host::SessionRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<host::SessionRecorder>();
        if (!recorder->open(options.record))
            return refuse(recorder->errorText());
    }
    std::string dataDir = host::dataFolderOf(options);
    if (std::string why = host::prepareDataFolder(dataDir); !why.empty())
        return refuse(why);
    // The terminal gets warnings and errors; the game's diagnostic lines go to the log file
    // and the trace, and to the terminal only when asked for.
    engine::setLogEcho(options.verbose ? engine::LogEcho::Everything : engine::LogEcho::Notices);
    host::LogFile logFile;
    std::string logPath = (std::filesystem::path(dataDir) / kLogFileName).string();
    if (!logFile.open(logPath))
        return refuse("cannot write in the data folder '" + host::terminalText(dataDir) +
                      "': " + std::strerror(errno));
    logFile.attach();
    host::Trace trace;
    if (!options.trace.empty() && !trace.open(options.trace))
        return refuse(trace.errorText());

    bool headless = options.headless || !engine::Window::hasDisplay();
    if (headless && !options.headless)
        std::printf("tamberlune: no display found, running headless\n");
    if (!options.record.empty() && headless)
        return refuse(kNotHeadless);  // no display: no video system was left behind
    if (options.seed)
        srand48(*options.seed);
    // Settings, not literals: no promotion server and no privacy page unless they are given.
    Promotion::setServerAddress(options.promoServer);
    mainAd::setPrivacyPolicyUrl(options.privacyUrl);

    host::HostEnvironment env;
    std::string error;
    if (!host::setUpHost(options, headless, env, error)) {
        host::tearDownHost(env);
        return refuse(error, 1);
    }
    if (trace.isOpen())
        trace.attach();

    int status = 0;
    if (!options.script.empty()) {
        status = runScript(env, options.script, false);
    } else if (options.demo) {
        std::string demoScript = engine::FileUtils::instance().fullPathForFilename("demo.play");
        if (demoScript.empty()) {
            std::fprintf(stderr, "tamberlune: the demo script demo.play is not in %s\n",
                         env.assetRoot.c_str());
            status = 1;
        } else {
            status = runScript(env, demoScript, true);
        }
    } else if (headless) {
        status = runHeadlessLaunch(options.level);
    } else {
        status = runWindow(options, env, recorder.get());
    }
    trace.detach();
    host::tearDownHost(env);
    if (!options.trace.empty() && !trace.close()) {
        std::fprintf(stderr, "tamberlune: %s\n", trace.errorText().c_str());
        if (status == 0)
            status = 1;
    }
    return status;
}
