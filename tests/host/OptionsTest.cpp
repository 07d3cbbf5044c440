// The executable's options: values, environment fallbacks that arguments override, and errors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Options.h"

using host::parseOptions;

// Runs parseOptions on argument lists and on environment variables set inside the tests, then
// looks at the options it filled in or at the error text; an empty error means the parse
// succeeded. The environment belongs to the whole process, so each variable is set just before a
// parse and removed right after it; one left behind would reach the later tests of the same run.
// The checks can come after the removal because they read only the returned result.
TEST(Options, ReadsEveryOptionAndArgumentsBeatTheEnvironment) {
    setenv("TAMBERLUNE_BANNER_HEIGHT", "64", 1);
    setenv("TAMBERLUNE_PROMO_SERVER", "http://127.0.0.1:9", 1);
    // One parse covers both ways to give a value, as the next word and after '='. The banner
    // height comes from both sides, 64 and 80, and the promotion server from the environment
    // alone, so overriding and falling back show up together.
    auto r = parseOptions({"--assets", "a", "--data-dir=d", "--privacy-url", "https://p/x",
                           "--banner-height", "80", "--script", "s.play", "--trace", "t.jsonl",
                           "--seed", "7", "--window", "1280x720"});
    unsetenv("TAMBERLUNE_BANNER_HEIGHT");
    unsetenv("TAMBERLUNE_PROMO_SERVER");
    // Fatal, because the seed is dereferenced below and a refused parse may not have set it.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.assets, "a");
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.promoServer, "http://127.0.0.1:9");  // from the environment
    EXPECT_EQ(r.options.bannerHeight, 80);                   // the argument wins
    EXPECT_TRUE(r.options.headless);                         // a script runs headless
    EXPECT_EQ(*r.options.seed, 7);
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
}

TEST(Options, RefusesUnknownAndMalformedOptions) {
    // Each row is a whole argument list with a single thing wrong, so a pass can be put down to
    // that one rule. The first word labels a failure, so a row must not be empty.
    const std::vector<std::vector<std::string>> bad = {
        {"--fullscreen"},
        {"--seed", "x"},
        {"--seed"},
        {"--window", "960"},
        {"--window", "9x9"},
        {"--banner-height", "-3"},
        {"--headless=1"},
        {"--promo-server", "file:///etc/passwd"},
        {"positional"},
        {"--promo-server", "http://"},
        {"--promo-server", "https://:8080/rules"},
        {"--privacy-url", "http://?x"},
        {"--promo-server", "http://host/a b"},
        {"--seed", " 7"},
        {"--seed", "7 "},
        {"--verbose=1"},
    };
    for (const auto& args : bad) {
        auto r = parseOptions(args);
        EXPECT_NE(r.error, "") << args[0];
    }
    EXPECT_TRUE(parseOptions({"--help"}).options.help);
    std::string help = host::usageText("/home/someone/.local/share/tamberlune");
    for (const char* asked :
         {"--promo-server URL", "mouse is the finger", "Escape is the phone's back key",
          "The data folder is /home/someone/.local/share/tamberlune", "demo-screenshots",
          "plays the launch for 10 s", "--level N", "1..10", "--verbose"})
        EXPECT_NE(help.find(asked), std::string::npos) << asked;
    EXPECT_EQ(help.find("stand-in"), std::string::npos);
    // A value too long for a terminal line is shown cut.
    auto longValue = parseOptions({"--seed", std::string(120000, '9')});
    EXPECT_LT(longValue.error.size(), 300u);
}

TEST(Options, WebAddressesNeedAHostAndSwitchesAClearValue) {
    for (const char* good : {"http://127.0.0.1:9", "https://user@example.org/p?q#f", ""})
        EXPECT_EQ(parseOptions({"--promo-server", good}).error, "") << good;

    struct Case {
        const char* value;
        bool valid, on;
    };
    // The last column counts only in rows marked valid. The word "on" is among the refused values.
    const Case switches[] = {{"1", true, true},       {"yes", true, true}, {"true", true, true},
                             {"0", true, false},      {"no", true, false}, {"false", true, false},
                             {"maybe", false, false}, {"on", false, false}};
    for (const Case& c : switches) {
        setenv("TAMBERLUNE_HEADLESS", c.value, 1);
        auto r = parseOptions({});
        unsetenv("TAMBERLUNE_HEADLESS");
        EXPECT_EQ(r.error.empty(), c.valid) << c.value << ": " << r.error;
        // A refusal has to name the variable, since no argument on the command line would lead the
        // user to it.
        if (c.valid)
            EXPECT_EQ(r.options.headless, c.on) << c.value;
        else
            EXPECT_NE(r.error.find("TAMBERLUNE_HEADLESS"), std::string::npos) << r.error;
    }
}

TEST(Options, RecordAndLevelFromArgumentsOrTheEnvironment) {
    setenv("TAMBERLUNE_RECORD", "session.play", 1);
    setenv("TAMBERLUNE_LEVEL", "4", 1);
    auto fromEnvironment = parseOptions(std::vector<std::string>{});
    // Parsed while both variables are still set, so this also shows the two arguments replacing
    // them.
    auto fromArguments = parseOptions({"--record", "other.play", "--level=10"});
    unsetenv("TAMBERLUNE_RECORD");
    unsetenv("TAMBERLUNE_LEVEL");
    EXPECT_EQ(fromEnvironment.options.record, "session.play");
    EXPECT_EQ(fromEnvironment.options.level, 4);
    EXPECT_FALSE(fromEnvironment.options.headless);  // recording is for the window
    EXPECT_EQ(fromArguments.options.record, "other.play");
    EXPECT_EQ(fromArguments.options.level, 10);
    // 0 and 11 lie just outside the accepted range, whose upper end, 10, is parsed above.
    for (const char* bad : {"0", "11", "one", ""}) {
        auto r = parseOptions({"--level", bad});
        EXPECT_NE(r.error, "") << bad;
    }
    // Unlike the promotion server, a recording cannot be given an empty name.
    EXPECT_NE(parseOptions({"--record", ""}).error, "");
}
