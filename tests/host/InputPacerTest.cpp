// Pacing a window's input while a session is recorded: one event a frame, in order, moves in a
// row made one, key strokes on release, reserved frames and a stopped loop left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/InputPacer.h"

using namespace engine;

namespace {

class InputPacerTest : public testing::Test {
protected:
    void SetUp() override {
        director.reset();
        auto* touches = TouchListener::create();
        touches->onTouchBegan = [this](Touch* t) { return note("began", t), true; };
        touches->onTouchMoved = [this](Touch* t) { note("moved", t); };
        touches->onTouchEnded = [this](Touch* t) { note("ended", t); };
        director.eventDispatcher().addEventListenerWithFixedPriority(touches, -1);
        auto* keys = KeyboardListener::create();
        keys->onKeyPressed = [this](int code) { note("press " + std::to_string(code)); };
        keys->onKeyReleased = [this](int code) { note("release " + std::to_string(code)); };
        director.eventDispatcher().addEventListenerWithFixedPriority(keys, -2);
        // Frames count on across tests: every frame here is counted from this one.
        base = director.frameCount();
        pacer.onDelivered = [this](const PacedInput&, std::uint64_t frame) {
            delivered.push_back(frame - base);
        };
        pacer.onOtherKey = [this](int code) { note("other " + std::to_string(code)); };
        pacer.attach();
    }
    void TearDown() override {
        pacer.detach();
        director.eventDispatcher().removeAllEventListeners();
        director.startAnimation();
        director.reset();
    }

    void note(const std::string& what, Touch* t = nullptr) {
        std::string line = std::to_string(director.frameCount() - base) + " " + what;
        if (t)
            line += " " + std::to_string(static_cast<int>(t->location().x));
        seen.push_back(line);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            director.mainLoop(1.0 / 30);
    }

    Director& director = Director::instance();
    InputPacer pacer;
    std::vector<std::string> seen;
    std::vector<std::uint64_t> delivered;
    std::uint64_t base = 0;
};

TEST_F(InputPacerTest, HandsOverOneEventAFrameInOrderWithMovesInARowMadeOne) {
    // All of it arrives between two frames, as a window's burst of events does.
    pacer.touch(TouchPhase::Began, {1, 0});
    pacer.touch(TouchPhase::Moved, {2, 0});
    pacer.touch(TouchPhase::Moved, {3, 0});
    pacer.touch(TouchPhase::Moved, {4, 0});
    pacer.touch(TouchPhase::Ended, {4, 0});
    pacer.touch(TouchPhase::Began, {5, 0});
    frames(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 began 1", "1 moved 4", "2 ended 4", "3 began 5"}));
    EXPECT_EQ(delivered, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(pacer.waiting(), 0u);
}

TEST_F(InputPacerTest, KeysGoAsOneStrokeOnReleaseAndOtherKeysOnlyToTheRecorder) {
    pacer.key(kKeyBack, 27, true);
    frames(2);
    EXPECT_TRUE(seen.empty()) << seen[0];
    pacer.key(kKeyBack, 27, false);
    pacer.key(0, 1073741886, true);  // a key the game has no code for, e.g. F5
    pacer.key(0, 1073741886, false);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"2 other 1073741886", "2 press 6", "2 release 6"}));
}

TEST_F(InputPacerTest, HoldsInputForAFrameTakenElsewhereAndWhileTheLoopIsStopped) {
    pacer.touch(TouchPhase::Began, {1, 0});
    frames(1);
    // A reply came in frame 0 and is handed over for frame 1: the next touch waits for frame 2.
    pacer.holdInputThrough(base + 1);
    pacer.touch(TouchPhase::Ended, {1, 0});
    pacer.touch(TouchPhase::Began, {2, 0});
    frames(2);
    EXPECT_EQ(delivered, (std::vector<std::uint64_t>{0, 2}));
    pacer.touch(TouchPhase::Ended, {2, 0});
    director.stopAnimation();
    frames(3);  // the frame count stands at 3: one event, not three
    EXPECT_EQ(delivered, (std::vector<std::uint64_t>{0, 2, 3}));
    director.startAnimation();
    frames(2);
    EXPECT_EQ(delivered, (std::vector<std::uint64_t>{0, 2, 3, 4}));
}

}  // namespace
