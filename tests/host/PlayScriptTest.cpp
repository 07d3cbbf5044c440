// Parsing play scripts: every command's shape, targets, comments, and line-numbered errors.
#include <gtest/gtest.h>

#include "host/PlayScript.h"

using host::parsePlayScript;
using host::ScriptOp;

// Gives parsePlayScript small scripts as text and inspects the commands and errors it returns. The
// first test parses one well-formed script and picks its commands by position, so a line inserted
// into the text shifts every index after it. The second puts one malformed line after a good one
// and expects a single error that tells where it is and what was wanted.
TEST(PlayScript, ParsesEveryCommandWithItsArguments) {
    auto script = parsePlayScript(
        "# a comment line\n"
        "level 3\n"
        "seed 42\n"
        "wait 1.5   # trailing comment\n"
        "tap root/panel/#7\n"
        "drag brush to 480,320 moves 4\n"
        "drag a to b\n"
        "rub towel on puddle moves 240\n"
        "key back\n"
        "key backspace\n"
        "reply {\"calling_method_name\":\"onCloseReturn\"}\n"
        "screenshot /tmp/shot one.png\n"
        "mark\n"
        "expect scene MainMenu\n"
        "expect picture item sounds/eating-sound (1).mp3\n"
        "expect opacity rect 255\n"
        "expect stored rulesMetaResponce NULL text with spaces\n"
        "expect opened market://details?id=a.b#frag\n"
        "expect clean\n");
    ASSERT_TRUE(script.ok()) << script.errors.front();
    const auto& c = script.commands;
    // The 19 lines give 18 commands because the comment line yields none. Fatal, as the checks
    // below index into the list.
    ASSERT_EQ(c.size(), 18u);
    EXPECT_EQ(c[0].op, ScriptOp::Level);
    EXPECT_EQ(c[0].number, 3);
    EXPECT_DOUBLE_EQ(c[2].seconds, 1.5);
    // The path splits at the slashes into root, panel and #7, and the last step is looked up by
    // tag instead of by name.
    ASSERT_EQ(c[3].target.path.size(), 3u);
    EXPECT_TRUE(c[3].target.path[2].byTag);
    EXPECT_EQ(c[3].target.path[2].tag, 7);
    EXPECT_TRUE(c[4].other.isPoint);
    EXPECT_EQ(c[4].number, 4);
    EXPECT_EQ(c[5].number, 10);  // the default number of moves
    EXPECT_EQ(c[6].number, 240);
    EXPECT_EQ(c[7].number, 6);
    EXPECT_EQ(c[8].number, 7);
    EXPECT_EQ(c[9].text, "{\"calling_method_name\":\"onCloseReturn\"}");
    EXPECT_EQ(c[10].text, "/tmp/shot one.png");
    EXPECT_EQ(c[13].text, "sounds/eating-sound (1).mp3");
    EXPECT_EQ(c[15].key, "rulesMetaResponce");
    EXPECT_EQ(c[15].text, "NULL text with spaces");
    EXPECT_EQ(c[16].text, "market://details?id=a.b#frag");  // '#' inside a word is text
    EXPECT_EQ(c[2].line, 4);
}

TEST(PlayScript, ReportsEachMalformedLineWithItsNumber) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // A rub must state its moves, while a drag without them takes the default of 10.
    const Case cases[] = {
        {"level 11", "level N"},
        {"wait soon", "wait S"},
        {"wait -1", "wait S"},
        {"tap", "tap TARGET"},
        {"tap a b", "tap TARGET"},
        {"drag a b", "drag TARGET to TARGET"},
        {"rub a on b", "rub TARGET on TARGET moves N"},
        {"drag a to b moves 0", "moves"},
        {"key home", "key back"},
        {"expect opacity x 300", "0 to 255"},
        {"expect stored onlykey", "expect stored KEY VALUE"},
        {"expect nothing", "unknown expectation"},
        {"jump 3", "unknown command"},
        {"tap a//b", "bad target"},
        {"tap 1,y", "bad target"},
        {"tap 1e39,1e39", "bad target"},  // past the range of a float
        {"down -1e39,0", "bad target"},
        {"background now", "'background' takes nothing"},
    };
    for (const Case& c : cases) {
        auto script = parsePlayScript(std::string("wait 1\n") + c.line + "\n");
        ASSERT_EQ(script.errors.size(), 1u) << c.line;
        EXPECT_NE(script.errors[0].find("line 2:"), std::string::npos) << script.errors[0];
        EXPECT_NE(script.errors[0].find(c.mentions), std::string::npos) << script.errors[0];
    }
}
