// What the host writes for people: terminal lines cut down from outside text, the bounded log
// file, and the reading of a play script file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "host/LogFile.h"
#include "host/ScriptFile.h"
#include "host/TerminalText.h"

namespace {

namespace fs = std::filesystem;

// Makes an empty folder named after the process and the running test. Leftovers under the same
// name are deleted first, and a test that reaches its end deletes the folder itself.
fs::path freshFolder() {
    fs::path dir = fs::temp_directory_path() /
                   ("host-text-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Reads in binary so that bytes arrive unchanged. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TerminalText, ControlBytesBecomeMarksAndLongTextIsCutOnACharacter) {
    // Only the control byte itself is replaced: the escape sequence keeps its "[2J". The dots come
    // on top of the 240 bytes kept, so 300 letters give 243.
    const std::pair<std::string, std::string> cases[] = {
        {"plain path/x.play", "plain path/x.play"},
        {"bell\a and\x1b[2J escape\x7f", "bell? and?[2J escape?"},
        {"line\nbreak", "line?break"},
        {std::string(300, 'a'), std::string(240, 'a') + "..."},
        // "é" is two bytes; a cut between them backs up to before it.
        {std::string(239, 'a') + "\xc3\xa9" + "zz", std::string(239, 'a') + "..."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(host::terminalText(in), out) << in.substr(0, 40);
}

TEST(LogFile, KeepsEveryLineWithinTwiceItsLimit) {
    fs::path dir = freshFolder();
    fs::path path = dir / "game.log";
    {
        host::LogFile log;
        ASSERT_TRUE(log.open(path.string(), 2000));
        log.attach();
        // Each message has 17 to 19 characters, over 9,000 bytes in all against a limit of 2000,
        // so the oldest lines have to be dropped to stay within the bound checked below.
        for (int i = 0; i < 500; ++i)
            engine::logDiagnosticFormat("diagnostic line %d", i);
        engine::logLine("a warning");
        log.detach();
        engine::logLine("after detach");
    }
    std::string now = contents(path), before = contents(dir / "game.log.1");
    EXPECT_LE(now.size() + before.size(), 2 * 2000u + 100);
    EXPECT_NE(now.find("diagnostic line 499"), std::string::npos);
    EXPECT_NE(now.find("! a warning"), std::string::npos);  // a notice is marked
    EXPECT_NE(before.find("diagnostic line"), std::string::npos);
    EXPECT_EQ(now.find("after detach"), std::string::npos);
    // A run appends, after a line of its own.
    {
        host::LogFile log;
        // A limit of 1 MiB is far above what the file holds, so size gives no reason to move the
        // old lines out and the earlier warning must still be there.
        ASSERT_TRUE(log.open(path.string(), 1 << 20));
    }
    EXPECT_NE(contents(path).find("! a warning"), std::string::npos);
    EXPECT_NE(contents(path).find("--- tamberlune started"), std::string::npos);
    fs::remove_all(dir);
}

TEST(ScriptFile, ReadsOnlyARegularTextFileUpToTheLimit) {
    fs::path dir = freshFolder();
    std::ofstream(dir / "good.play") << "wait 1\n";
    // One byte over the limit of 100 passed below.
    std::ofstream(dir / "big.play") << std::string(101, '#');
    // The length is given because the zero byte would otherwise end the string. Ten bytes are
    // within the limit, so this file is refused for its content, not its size.
    std::ofstream(dir / "binary.play") << std::string("wait 1\n\0\x01\x02", 10);
    struct Case {
        std::string path, why;
    };
    const Case cases[] = {
        {(dir / "good.play").string(), ""},
        {(dir / "none.play").string(), "there is no such file"},
        {dir.string(), "it is not a file"},
        {"/dev/zero", "it is not a file"},
        {(dir / "big.play").string(), "is larger than"},
        {(dir / "binary.play").string(), "is not text"},
    };
    for (const Case& c : cases) {
        std::string text;
        std::string why = host::readScriptFile(c.path, text, 100);
        if (c.why.empty()) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(text, "wait 1\n");
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
