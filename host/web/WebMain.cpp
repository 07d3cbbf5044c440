// The game in a web page. The page (page.js) turns its address parameters into the same options
// the desktop executable reads, packs the assets at /assets and loads /data from the browser's
// storage before this runs; the promotion server and the privacy page come from boot.js. With a
// play script it runs that script headless on the virtual clock and reports on the console;
// otherwise it draws into the page's canvas from the browser's timer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <SDL.h>
#include "ads/Promotion.h"
#include "ads/mainAd.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "host/BannerStrip.h"
#include "host/DesktopJavaPart.h"
#include "host/GameSession.h"
#include "host/HostSetup.h"
#include "host/Options.h"
#include "host/PlayScript.h"
#include "host/ScriptRunner.h"
#include "host/web/WebPage.h"

namespace {

// Play scripts start from an empty data folder of their own, as they do on the desktop, so the
// player's stored keys neither change their outcome nor are changed by them.
constexpr const char* kScriptDataFolder = "/tmp/play-data";

int runScript(host::HostEnvironment& env, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::printf("play: cannot read the play script '%s'\n", path.c_str());
        return 2;
    }
    host::ParsedScript script = host::parsePlayScript(text.str());
    if (!script.ok()) {
        for (const auto& error : script.errors)
            std::printf("play: %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    host::GameSession game;
    host::ScriptRunner runner(game, env.renderer.get());
    host::ScriptResult result = runner.run(script);
    if (result.status != 0)
        std::printf("play: %s: %s\n", path.c_str(), result.failure.c_str());
    return result.status;
}

}  // namespace

int main(int argc, char** argv) {
    host::ParseResult parsed = host::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::printf("tamberlune: %s\n", parsed.error.c_str());
        host::web::reportScriptResult(2, parsed.error);
        return 2;
    }
    host::Options options = parsed.options;
    const bool scripted = !options.script.empty();
    options.assets = host::web::kAssetFolder;
    if (scripted)
        options.dataDir = kScriptDataFolder;
    else if (options.dataDir.empty())
        options.dataDir = host::web::kDataFolder;
    engine::setLogEcho(!scripted || std::getenv("TAMBERLUNE_VERBOSE") != nullptr);
    if (options.seed)
        srand48(*options.seed);
    // Never from the page's arguments: a shared link must not choose the server.
    host::CheckedPageAddresses addresses = host::web::pageAddresses();
    Promotion::setServerAddress(addresses.promoServer);
    mainAd::setPrivacyPolicyUrl(addresses.privacyUrl);

    // Static: the page loop outlives main()'s frame.
    static host::HostEnvironment env;
    std::string error;
    if (!host::setUpHost(options, scripted, env, error)) {
        std::printf("tamberlune: %s\n", error.c_str());
        host::web::reportScriptResult(1, error);
        return 1;
    }
    if (scripted) {
        int status = runScript(env, options.script);
        std::printf("play: %s %s\n", options.script.c_str(), status == 0 ? "passed" : "FAILED");
        std::fflush(stdout);
        host::web::reportScriptResult(status, status == 0 ? "" : "see the console");
        host::tearDownHost(env);
        return status;
    }

    host::web::reportSceneChanges();
    host::web::persistStoreWrites();
    host::web::openLinksInPage();
    host::DesktopJavaSettings java;
    java.bannerHeight = options.bannerHeight;
    // Without an address parameter for it, the banner is a phone's for the page's height.
    bool bannerGiven = false;
    for (int i = 1; i < argc; ++i)
        bannerGiven = bannerGiven || std::string(argv[i]) == "--banner-height";
    if (!bannerGiven)
        java.measureBanner = host::web::bannerPixels;
    java.writableFolder = engine::FileUtils::instance().writablePath();
    java.galleryFolder = env.dataDir + "/gallery";
    // Static: the page loop outlives main()'s frame.
    static host::DesktopJavaPart javaPart(java);
    javaPart.attach();
    env.renderer->setWindowOverlay([](SDL_Renderer* renderer, engine::Size pixels) {
        host::drawBannerStrip(javaPart, renderer, pixels);
    });
    static host::GameSession game;
    game.launch();
    host::web::runPageLoop(*env.window, *env.renderer, javaPart);
    return 0;
}
