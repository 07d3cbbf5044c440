// The game executable's settings: command-line options, each also readable from the environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    std::string assets;        // --assets DIR            TAMBERLUNE_ASSETS
    std::string dataDir;       // --data-dir DIR          TAMBERLUNE_DATA_DIR
    std::string promoServer;   // --promo-server URL      TAMBERLUNE_PROMO_SERVER
    std::string privacyUrl;    // --privacy-url URL       TAMBERLUNE_PRIVACY_URL
    int bannerHeight = 100;    // --banner-height PX      TAMBERLUNE_BANNER_HEIGHT
    bool headless = false;     // --headless              TAMBERLUNE_HEADLESS=1
    bool demo = false;         // --demo                  TAMBERLUNE_DEMO=1
    std::string script;        // --script FILE           TAMBERLUNE_SCRIPT
    std::string trace;         // --trace FILE            TAMBERLUNE_TRACE
    std::optional<long> seed;  // --seed N                TAMBERLUNE_SEED
    int windowWidth = 960;     // --window WxH            TAMBERLUNE_WINDOW
    int windowHeight = 640;
    std::string record;    // --record FILE           TAMBERLUNE_RECORD
    int level = 0;         // --level N               TAMBERLUNE_LEVEL (0: from launch)
    bool verbose = false;  // --verbose             TAMBERLUNE_VERBOSE=1
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the arguments were good
};

// Reads the environment first, then the arguments (which win).
ParseResult parseOptions(const std::vector<std::string>& args);
ParseResult parseOptions(int argc, char** argv);

// The text --help prints, naming `dataDir` as the data folder.
std::string usageText(const std::string& dataDir);

}  // namespace host
