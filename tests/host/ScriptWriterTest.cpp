// The recorded script: each event lands at its frame when the runner replays it, points and
// replies read back as written, and values that cannot stand on one line are left out.
#include <gtest/gtest.h>

#include <jansson.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/event/EventListener.h"
#include "host/PlayScript.h"
#include "host/ScriptWriter.h"

using engine::TouchPhase;
using engine::Value;
using host::ScriptOp;
using host::ScriptWriter;

namespace {

// Drives a ScriptWriter with events and the frames they came at, collects its lines in memory and
// parses them back with parsePlayScript. Writer and parser therefore have to agree, and a change
// of syntax in only one of them shows up here. For timing, replayFrames turns the parsed commands
// back into frame numbers to compare with the ones given to the writer. The writer's callback
// holds this object's address, so a Written has to stay where it was built.
struct Written {
    ScriptWriter writer;
    std::vector<std::string> lines;
    Written() {
        writer.writeTo([this](const std::string& line) { lines.push_back(line); });
    }
    std::string text() const {
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }
    host::ParsedScript parsed() const { return host::parsePlayScript(text()); }
};

// The frame each command of a script runs at, the way the runner counts: a wait advances whole
// frames, every touch, key and reply takes one.
std::vector<std::pair<ScriptOp, std::uint64_t>> replayFrames(const host::ParsedScript& script) {
    // Waits are not listed themselves; they only move the frame of what follows.
    std::vector<std::pair<ScriptOp, std::uint64_t>> at;
    std::uint64_t frame = 0;
    for (const auto& cmd : script.commands) {
        switch (cmd.op) {
            case ScriptOp::Wait:
                // Thirty frames make a second. Rounding to the nearest frame absorbs a decimal
                // fraction cut short: 0.233 s is 6.99 frames and counts as 7, where truncating
                // would give 6.
                frame += static_cast<std::uint64_t>(std::lround(cmd.seconds * 30));
                break;
            case ScriptOp::Down:
            case ScriptOp::Move:
            case ScriptOp::Up:
            case ScriptOp::Key:
            case ScriptOp::Reply:
                // The command is listed at the current frame and the next one starts a frame
                // later.
                at.emplace_back(cmd.op, frame++);
                break;
            default:
                // Settings and checks take no frame, so several can stand at the same one, like
                // the two checks at 310 below.
                at.emplace_back(cmd.op, frame);
                break;
        }
    }
    return at;
}

TEST(ScriptWriter, EveryEventIsReplayedAtTheFrameItReachedTheGame) {
    Written w;
    w.writer.header(42, 3);
    w.writer.touch(TouchPhase::Began, {100, 200}, 7);
    w.writer.touch(TouchPhase::Moved, {110, 200}, 8);
    // The move at 8 used up its frame, so replay stands at 9 and needs a wait of 291 frames to
    // reach 300.
    w.writer.touch(TouchPhase::Moved, {120, 200}, 300);  // ten seconds later
    w.writer.touch(TouchPhase::Ended, {120, 200}, 301);
    w.writer.reply("{\"calling_method_name\":\"onCloseReturn\"}", 305);
    w.writer.key(engine::kKeyBack, 306);
    // The true asks for the closing "expect clean"; with false, as in the stored values test, none
    // is written.
    w.writer.checks("MainMenu", {}, true, 310, "end");
    auto script = w.parsed();
    ASSERT_TRUE(script.ok()) << w.text();
    EXPECT_EQ(w.lines[0], "seed 42");
    EXPECT_EQ(w.lines[1], "level 3");
    using P = std::pair<ScriptOp, std::uint64_t>;
    EXPECT_EQ(replayFrames(script), (std::vector<P>{{ScriptOp::Seed, 0},
                                                    {ScriptOp::Level, 0},
                                                    {ScriptOp::Down, 7},
                                                    {ScriptOp::Move, 8},
                                                    {ScriptOp::Move, 300},
                                                    {ScriptOp::Up, 301},
                                                    {ScriptOp::Reply, 305},
                                                    {ScriptOp::Key, 306},
                                                    {ScriptOp::ExpectScene, 310},
                                                    {ScriptOp::ExpectClean, 310}}))
        << w.text();
}

TEST(ScriptWriter, EventsThatShareAFrameRunLateAndTheNextWaitMakesUpForIt) {
    Written w;
    w.writer.reply("{\"calling_method_name\":\"a\"}", 5);
    w.writer.reply("{\"calling_method_name\":\"b\"}", 5);
    w.writer.touch(TouchPhase::Began, {1, 1}, 5);
    w.writer.touch(TouchPhase::Ended, {1, 1}, 20);
    using P = std::pair<ScriptOp, std::uint64_t>;
    // The three events of frame 5 take frames 5, 6 and 7, which leaves replay at 8. The wait
    // before the release must then be 12 frames, not the 15 between the recorded frames, for it to
    // land on 20.
    EXPECT_EQ(
        replayFrames(w.parsed()),
        (std::vector<P>{
            {ScriptOp::Reply, 5}, {ScriptOp::Reply, 6}, {ScriptOp::Down, 7}, {ScriptOp::Up, 20}}))
        << w.text();
}

TEST(ScriptWriter, PointsReadBackAsTheSameDesignPoint) {
    // Values such as 88.888885 need more than six significant digits to come back as the same
    // float. The comparison is exact, so a point text with too few digits fails.
    for (engine::Vec2 p : {engine::Vec2{480, 320}, engine::Vec2{75, 88.888885f},
                           engine::Vec2{0.1f, 639.99f}, engine::Vec2{-3.5f, 1e-3f}}) {
        host::ScriptTarget target;
        ASSERT_TRUE(host::parseScriptTarget(ScriptWriter::pointText(p), &target));
        EXPECT_EQ(target.point.x, p.x) << ScriptWriter::pointText(p);
        EXPECT_EQ(target.point.y, p.y) << ScriptWriter::pointText(p);
    }
    EXPECT_EQ(ScriptWriter::pointText({300, 440}), "300,440");
}

TEST(ScriptWriter, RepliesStayOneLineOfTheSameJson) {
    // The second reply spans several lines and has to be folded into one. The third has a '#'
    // after a space inside a string, where the script's syntax would otherwise start a comment and
    // cut the reply short.
    const std::vector<std::string> replies = {
        "{\"calling_method_name\":\"returnFromAD\"}",
        "{\n  \"calling_method_name\": \"returnFromBanner\",\n  \"calling_method_params\": "
        "{\"bundleid\": \"100\"}\n}",
        "{\"calling_method_name\":\"x\",\"calling_method_params\":{\"note\":\"see #2 and # 3\"}}",
    };
    for (const auto& json : replies) {
        Written w;
        w.writer.reply(json, 0);
        auto script = w.parsed();
        ASSERT_EQ(script.commands.size(), 1u) << w.text();
        ASSERT_EQ(script.commands[0].op, ScriptOp::Reply);
        json_error_t error;
        json_t* original = json_loads(json.c_str(), 0, &error);
        json_t* replayed = json_loads(script.commands[0].text.c_str(), 0, &error);
        ASSERT_NE(replayed, nullptr) << script.commands[0].text;
        // Compared as JSON values and not as text, because the writer may change the spacing.
        EXPECT_TRUE(json_equal(original, replayed)) << script.commands[0].text;
        json_decref(original);
        json_decref(replayed);
    }
    Written empty;
    // A blank reply gives no command, only a comment line in its place, so the script still
    // parses.
    empty.writer.reply("   ", 0);
    EXPECT_TRUE(empty.parsed().commands.empty());
    EXPECT_EQ(empty.lines.back().rfind("# ", 0), 0u);
}

TEST(ScriptWriter, StoredValuesAreCheckedWhereALineCanHoldThem) {
    Written w;
    // Three of these values cannot stand on a line: one holds a line break, one has a '#' after a
    // space, which would read as a comment, and one is empty. The path with a space is fine, since
    // a stored value runs to the end of its line.
    w.writer.checks("GamePlaySceneFirst",
                    {{"soundState", Value(false)},
                     {"totalCoins", Value(-20)},
                     {"exitImagePath", Value(std::string("/data/exit image.png"))},
                     {"twoLines", Value(std::string("a\nb"))},
                     {"comment", Value(std::string("red #fff"))},
                     {"blank", Value(std::string(""))}},
                    false, 0, "checkpoint");
    auto script = w.parsed();
    ASSERT_TRUE(script.ok()) << w.text();
    std::vector<std::string> checked;
    for (const auto& cmd : script.commands) {
        if (cmd.op == ScriptOp::ExpectStored)
            checked.push_back(cmd.key + "=" + cmd.text);
        EXPECT_NE(cmd.op, ScriptOp::ExpectClean);  // content errors were logged
    }
    EXPECT_EQ(checked, (std::vector<std::string>{"soundState=false", "totalCoins=-20",
                                                 "exitImagePath=/data/exit image.png"}));
    EXPECT_EQ(script.commands[0].op, ScriptOp::ExpectScene);
    EXPECT_EQ(script.commands[0].text, "GamePlaySceneFirst");
    // A value left out is still named in a comment, so a reader of the script can tell that it
    // went unchecked.
    EXPECT_NE(w.text().find("# not checked: the value of twoLines"), std::string::npos);
}

TEST(ScriptWriter, RefusesAFileItCannotWrite) {
    ScriptWriter writer;
    // The parent folder is assumed not to exist, which makes opening the file fail.
    auto path = std::filesystem::temp_directory_path() / "no-such-folder-here" / "x.play";
    EXPECT_FALSE(writer.open(path.string()));
    EXPECT_NE(writer.errorText().find("cannot write the recorded script"), std::string::npos);
}

}  // namespace
