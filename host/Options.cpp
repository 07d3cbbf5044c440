// Parsing the game executable's options and their environment variables.
#include "host/Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "engine/net/WebAddress.h"
#include "host/TerminalText.h"

namespace host {

namespace {

// A whole number written plainly: no space or sign around it (strtol would skip leading space).
bool parseLong(const std::string& text, long min, long max, long* out) {
    // strtol would also accept a leading '+', so the first character has to be a digit or '-'.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return false;
    // strtol sets errno on failure but does not clear it on success, so an older value must go
    // first.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Refuses overflow (errno), leftover characters and values out of range. "12px" stops at 'p'
    // and "-" converts nothing, so in both cases *end is not the terminator.
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return false;
    *out = value;
    return true;
}

// Splits at the first lowercase 'x' and writes the results only when both sides pass. "960x640"
// gives 960 and 640; "960x640x2" fails because "640x2" is not a whole number, and "x640" because
// the width is empty.
bool parseWindow(const std::string& text, int* w, int* h) {
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    long width = 0, height = 0;
    if (!parseLong(text.substr(0, x), 64, 16384, &width))
        return false;
    if (!parseLong(text.substr(x + 1), 64, 16384, &height))
        return false;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

// A switch's value: "1", "true" or "yes" turn it on, "0", "false" or "no" off; anything else
// is refused rather than read as off.
bool parseSwitch(const std::string& v, bool* out) {
    // The answer tells whether the text was understood, not whether the switch is on: "no" stores
    // false and still answers true. Matching is exact, so "TRUE" is refused.
    if (v == "1" || v == "true" || v == "yes")
        return (*out = true), true;
    if (v == "0" || v == "false" || v == "no")
        return (*out = false), true;
    return false;
}

// Empty (no address), or an address the engine can fetch: "http://" alone names no host.
bool webAddressOrEmpty(const std::string& v) {
    return v.empty() || engine::net::isWebUrl(v);
}

// One option: its flag, environment variable, whether it takes a value, and how to apply it.
struct OptionDef {
    const char* flag;
    const char* env;
    const char* valueName;  // null for a switch
    const char* help;
    // Stores the value in the options and answers false to refuse it. Some entries store before
    // they check, so options that come with an error may hold the refused value.
    std::function<bool(Options&, const std::string&)> apply;
};

// The one list that the help text, the environment pass and the argument pass all walk, so a new
// entry here reaches all three. Being static, it is built once, and parseOptions can hold a
// pointer to an entry.
const std::vector<OptionDef>& optionTable() {
    static const std::vector<OptionDef> all = {
        {"--assets", "TAMBERLUNE_ASSETS", "DIR",
         "folder of the game's pictures, scenes and sounds (default: the build's own)",
         [](Options& o, const std::string& v) { return !(o.assets = v).empty(); }},
        {"--data-dir", "TAMBERLUNE_DATA_DIR", "DIR",
         "the data folder: settings, downloads, photos, the log (see below)",
         [](Options& o, const std::string& v) { return !(o.dataDir = v).empty(); }},
        {"--promo-server", "TAMBERLUNE_PROMO_SERVER", "URL",
         "promotion server, http or https (default: none, so no promotion)",
         [](Options& o, const std::string& v) {
             // Empty is allowed here, unlike for the folders: "--promo-server=" clears an address
             // set by the environment.
             o.promoServer = v;
             return webAddressOrEmpty(v);
         }},
        {"--privacy-url", "TAMBERLUNE_PRIVACY_URL", "URL",
         "privacy-policy page, http or https (default: none, so no link)",
         [](Options& o, const std::string& v) {
             o.privacyUrl = v;
             return webAddressOrEmpty(v);
         }},
        {"--banner-height", "TAMBERLUNE_BANNER_HEIGHT", "PX",
         "the advertising banner's height in pixels, 0..4096 (default 100)",
         [](Options& o, const std::string& v) {
             long px = 0;
             if (!parseLong(v, 0, 4096, &px))
                 return false;
             o.bannerHeight = static_cast<int>(px);
             return true;
         }},
        {"--headless", "TAMBERLUNE_HEADLESS", nullptr,
         "run offscreen on a virtual clock; alone, it plays the launch for 10 s and ends",
         [](Options& o, const std::string& v) { return parseSwitch(v, &o.headless); }},
        {"--demo", "TAMBERLUNE_DEMO", nullptr,
         "play the built-in demo headless, with screenshots into the data folder",
         [](Options& o, const std::string& v) { return parseSwitch(v, &o.demo); }},
        {"--script", "TAMBERLUNE_SCRIPT", "FILE",
         "run a play script headless and print how it ended",
         [](Options& o, const std::string& v) { return !(o.script = v).empty(); }},
        {"--trace", "TAMBERLUNE_TRACE", "FILE", "write a JSON-lines trace of what happens",
         [](Options& o, const std::string& v) { return !(o.trace = v).empty(); }},
        {"--seed", "TAMBERLUNE_SEED", "N", "seed the random generator, 0..2147483647",
         [](Options& o, const std::string& v) {
             long n = 0;
             // The upper bound is the largest signed 32-bit number, so it fits a long even where
             // long has 32 bits.
             if (!parseLong(v, 0, 2147483647L, &n))
                 return false;
             o.seed = n;
             return true;
         }},
        {"--window", "TAMBERLUNE_WINDOW", "WxH",
         "window size in pixels, each 64..16384 (default 960x640)",
         [](Options& o, const std::string& v) {
             return parseWindow(v, &o.windowWidth, &o.windowHeight);
         }},
        {"--record", "TAMBERLUNE_RECORD", "FILE",
         "record the window session as a play script (F5 adds checks)",
         [](Options& o, const std::string& v) { return !(o.record = v).empty(); }},
        {"--level", "TAMBERLUNE_LEVEL", "N", "start at level N, 1..10, instead of at launch",
         [](Options& o, const std::string& v) {
             long n = 0;
             if (!parseLong(v, 1, 10, &n))
                 return false;
             o.level = static_cast<int>(n);
             return true;
         }},
        {"--verbose", "TAMBERLUNE_VERBOSE", nullptr,
         "print the game's diagnostic lines too (the log file always has them)",
         [](Options& o, const std::string& v) { return parseSwitch(v, &o.verbose); }},
    };
    return all;
}

}  // namespace

std::string usageText(const std::string& dataDir) {
    std::string text =
        "usage: tamberlune [options]\n"
        "Starts the game in a window. The mouse is the finger: click to tap, hold the button\n"
        "down and move to drag. Escape is the phone's back key. Without a display, and with\n"
        "--headless, --demo or --script, the game runs offscreen on a virtual clock.\n\n";
    for (const OptionDef& s : optionTable()) {
        std::string left = std::string("  ") + s.flag;
        if (s.valueName)
            left += std::string(" ") + s.valueName;
        // Pads to column 26, where the help text starts, or by one space when the left part is
        // longer. "  --window WxH" is 14 characters and gets 12 spaces; the resize can only
        // lengthen.
        left.resize(std::max<std::size_t>(left.size() + 1, 26), ' ');
        text += left + s.help + "\n" + std::string(26, ' ') + "[" + s.env + "]\n";
    }
    // Written by hand because --help has no table entry: parseOptions handles it by itself, and it
    // has no environment variable.
    text += "  --help                  show this text\n";
    text +=
        "\nThe data folder is " + dataDir +
        "\n(without --data-dir: $XDG_DATA_HOME/tamberlune, else ~/.local/share/tamberlune).\n"
        "It holds the settings, the downloads, the photos, demo-screenshots/ of --demo, and\n"
        "tamberlune.log, where every line the game logs goes.\n"
        "A switch's variable is 1, true or yes to turn it on, 0, false or no to leave it off.\n";
    return text;
}

// Each value is applied over the one before, so the last wins: "--seed 1 --seed 2" leaves 2. The
// first bad value or unknown option ends the parsing with error set, and the options then hold
// just what was applied so far; look at error before using them.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (const OptionDef& s : optionTable()) {
        const char* value = std::getenv(s.env);
        // An empty variable counts as unset and does not reach apply.
        if (value && *value && !s.apply(o, value)) {
            result.error = std::string("bad value in ") + s.env + ": '" + terminalText(value) + "'";
            return result;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad option beside it is still reported as an
            // error.
            o.help = true;
            continue;
        }
        std::string inlineValue;
        bool hasInline = false;
        // The first '=' splits, and later ones stay in the value: "--script=a=b.txt" gives the
        // flag "--script" and the value "a=b.txt".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        const OptionDef* option = nullptr;
        for (const OptionDef& s : optionTable()) {
            if (arg == s.flag)
                option = &s;
        }
        if (!option) {
            result.error = "unknown option '" + terminalText(args[i]) + "' (see --help)";
            return result;
        }
        // What a switch given as an argument applies; parseSwitch reads it as on. As a switch
        // takes no inline value, the arguments cannot turn off one that the environment turned on.
        std::string value = "1";
        if (option->valueName) {
            if (hasInline) {
                value = inlineValue;
            } else if (i + 1 < args.size()) {
                // Stepping i here keeps the loop from reading the value again as an option.
                value = args[++i];
            } else {
                result.error = std::string(option->flag) + " needs " + option->valueName;
                return result;
            }
        } else if (hasInline) {
            result.error = std::string(option->flag) + " takes no value";
            return result;
        }
        if (!option->apply(o, value)) {
            result.error =
                "bad value for " + std::string(option->flag) + ": '" + terminalText(value) + "'";
            return result;
        }
    }
    // Settled after both passes, so a script or the demo runs headless whether it was named by an
    // argument or by the environment.
    if (!o.script.empty())
        o.headless = true;
    if (o.demo)
        o.headless = true;
    return result;
}

ParseResult parseOptions(int argc, char** argv) {
    std::vector<std::string> args;
    // argv[0] is the program's name, not an option.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseOptions(args);
}

}  // namespace host
