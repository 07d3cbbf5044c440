// The JNI backend of the Java channel against a real VM: what each kind of call does, text that
// is not ASCII, local references, and calls from threads the VM did not start.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/JavaChannel.h"
#include "engine/platform/jni/JniChannel.h"
#include "tests/jni/JavaTestVm.h"

namespace {

using jnitest::kPeerClass;

// Each test sends a string through JavaChannel to a static method of the peer class and then
// checks three things: the bool the channel answers, the log lines it writes, and the argument the
// peer kept. The kept argument is read back with the jnitest helpers, because the channel itself
// returns only that bool. The peer's state lasts across tests, so a check of the kept argument
// must follow a call that set it. The fixture starts the game first, as the channel has no JNI
// backend before the library is loaded.
constexpr const char* kTakesString = "(Ljava/lang/String;)V";

// Collects the engine's log lines while it lives.
class LogLines {
public:
    // The observer captures this object's address, so a LogLines must stay where it was made and
    // not be copied.
    LogLines() {
        handle_ =
            engine::addLogObserver([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Unregistering here also covers a test that leaves early through a failed ASSERT.
    ~LogLines() { engine::removeLogObserver(handle_); }
    std::vector<std::string> lines;

private:
    std::size_t handle_;
};

// True means that the Java method was called, not that it succeeded: "refuse" throws and still
// gives true.
bool callPeer(const char* method, const char* signature, const std::string& argument) {
    return engine::JavaChannel::instance().callStaticStringMethod(kPeerClass, method, signature,
                                                                  argument);
}

std::string peerLastArgument() {
    return jnitest::callString(kPeerClass, "lastArgument", "()Ljava/lang/String;");
}

class JniChannelInVm : public ::testing::Test {
protected:
    // Loading the game library runs its JNI_OnLoad, which installs the backend.
    void SetUp() override { jnitest::startGameOnce(); }
};

// One row of the table below. `called` and `logged` are independent, since a method that throws
// was called and is logged as well.
struct CallCase {
    const char* what;
    const char* className;
    const char* method;
    const char* signature;
    bool called;
    const char* logged;  // what the one log line holds; null: no line
};

// JNI looks methods up by name and full signature, return type included. That is why asking for
// "keep" with an int result is reported as a missing method although a void "keep" exists.
const CallCase kCallCases[] = {
    {"a void method", kPeerClass, "keep", kTakesString, true, nullptr},
    {"an int result", kPeerClass, "keepAndCount", "(Ljava/lang/String;)I", true, nullptr},
    {"an object result", kPeerClass, "keepAndEcho", "(Ljava/lang/String;)Ljava/lang/String;", true,
     nullptr},
    {"a missing class", "com/pellacorn/Tamberlune/NoSuchClass", "keep", kTakesString, false,
     "class com/pellacorn/Tamberlune/NoSuchClass not found"},
    {"a missing method", kPeerClass, "noSuchMethod", kTakesString, false, "no static method"},
    {"a wrong signature", kPeerClass, "keep", "(Ljava/lang/String;)I", false, "no static method"},
    {"no String parameter", kPeerClass, "takesInt", "(I)V", false, "does not take one String"},
    {"a Java exception", kPeerClass, "refuse", kTakesString, true,
     "threw java.lang.IllegalStateException: refused text"},
};

TEST_F(JniChannelInVm, EachKindOfCallAnswersLogsAndLeavesNoExceptionPending) {
    for (const CallCase& c : kCallCases) {
        SCOPED_TRACE(c.what);
        // Overwrites the kept argument with null, so a "text" left by the previous row cannot pass
        // for this one's. It comes before LogLines, which should see only the call under test.
        jnitest::callVoid(kPeerClass, "keep", kTakesString, nullptr);
        LogLines log;
        bool called = engine::JavaChannel::instance().callStaticStringMethod(c.className, c.method,
                                                                             c.signature, "text");
        EXPECT_EQ(called, c.called);
        // With an exception pending, most JNI calls are not allowed, so the channel must clear
        // what its failed lookups and the Java method raise.
        EXPECT_FALSE(jnitest::env()->ExceptionCheck());
        if (c.logged) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
            EXPECT_EQ(peerLastArgument(), "text");
        }
        // Whatever went wrong, the next call goes through.
        EXPECT_TRUE(callPeer("keep", kTakesString, "after"));
        EXPECT_EQ(peerLastArgument(), "after");
    }
}

TEST_F(JniChannelInVm, TextCrossesUnchangedInBothDirections) {
    const std::string nonAscii = "Grüße, 日本 🎉";
    // Against Java's own literal, so that two wrong conversions cannot cancel out.
    ASSERT_TRUE(callPeer("keep", kTakesString, nonAscii));
    EXPECT_TRUE(jnitest::callBoolean(kPeerClass, "lastArgumentIsNonAscii", "()Z"));
    EXPECT_EQ(jnitest::callString(kPeerClass, "nonAscii", "()Ljava/lang/String;"), nonAscii);

    // Bytes that are not valid UTF-8 come back as one U+FFFD each: the cut character has two bytes
    // left and gives two, the encoded surrogate gives three. The text with the NUL needs its
    // length spelled out, 3 + 1 + 6 = 10, because a plain literal would end at "nul".
    struct {
        std::string sent;
        std::string back;
    } const roundTrips[] = {
        {"", ""},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\xF0\x9F\x8E\x89 beyond the BMP", "\xF0\x9F\x8E\x89 beyond the BMP"},
        {"bad \xFF byte", "bad \uFFFD byte"},
        {"cut \xE6\x97", "cut \uFFFD\uFFFD"},
        {"encoded surrogate \xED\xA0\x80", "encoded surrogate \uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& trip : roundTrips) {
        // Stops at a failed call, after which the peer would still hold the previous text.
        ASSERT_TRUE(callPeer("keep", kTakesString, trip.sent));
        EXPECT_EQ(peerLastArgument(), trip.back);
    }
}

TEST_F(JniChannelInVm, LeavesNoLocalReferencesBehind) {
    // Inside a frame of 16 local references, -Xcheck:jni reports any call that ends with more.
    JNIEnv* env = jnitest::env();
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    // The checker writes to standard output from inside the VM, so the output is captured for the
    // length of the loop.
    testing::internal::CaptureStdout();
    // The four calls take different paths: an object result, an exception, a missing method and a
    // missing class. If just one of them left a reference behind per round, the 16 would be
    // exceeded by round 17.
    for (int i = 0; i < 50; ++i) {
        callPeer("keepAndEcho", "(Ljava/lang/String;)Ljava/lang/String;", "many");
        callPeer("refuse", kTakesString, "many");
        callPeer("noSuchMethod", kTakesString, "many");
        engine::JavaChannel::instance().callStaticStringMethod("com/pellacorn/NoSuchClass", "keep",
                                                               kTakesString, "many");
    }
    std::string checkerOutput = testing::internal::GetCapturedStdout();
    // Frees whatever is left in the frame, so a leak found here does not carry over into later
    // tests. Nothing between push and pop may leave the test early.
    env->PopLocalFrame(nullptr);
    // This is the wording of the checker's warning. It can appear only while vm() passes
    // -Xcheck:jni, so the test depends on that option.
    EXPECT_EQ(checkerOutput.find("JNI local refs"), std::string::npos) << checkerOutput;
}

TEST_F(JniChannelInVm, AttachesANativeThreadForItsCallsAndDetachesItAtItsEnd) {
    int before = jnitest::callInt(kPeerClass, "threadCount", "()I");
    bool called = false;
    int during = 0;
    std::thread native([&] {
        // Must come before callInt: this call attaches the thread, and without that env() would be
        // null on it.
        called = callPeer("keep", kTakesString, "from a native thread");
        during = jnitest::callInt(kPeerClass, "threadCount", "()I");
    });
    // The thread detaches as it ends, so the last count is right only after the join. The join
    // also makes `called` and `during` readable here without a lock.
    native.join();
    EXPECT_TRUE(called);
    EXPECT_EQ(peerLastArgument(), "from a native thread");
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(jnitest::callInt(kPeerClass, "threadCount", "()I"), before);
}

}  // namespace
