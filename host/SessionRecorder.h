// Recording a window session as a play script that replays it headless (--record FILE).
//
// While it records, the window's input goes through a pacer (one event a frame, as a script
// gives it back) and every event the game gets is written with its frame: touches, the back
// key, and the replies of the desktop Java stand-in (the headless stand-in answers nothing).
// F5, and the end of the session, add the checks of where the session is: its screen and the
// stored keys whose values the session changed (see SessionStart).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/platform/InputPacer.h"
#include "host/ScriptWriter.h"
#include "host/SessionStart.h"

namespace engine {
class Window;
}

namespace host {

class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Creates the script file; answers false with errorText() when it cannot.
    bool open(const std::string& path);
    const std::string& errorText() const { return writer_.errorText(); }

    // Before the game starts: writes the seed and level lines.
    void begin(std::optional<long> seed, int level);
    // Once the game has started: takes the window's input and the Java part's replies.
    void attach(engine::Window& window);
    // The session is over: writes the last checks and gives the window its input back.
    void finish();

private:
    void writeChecks(const std::string& why);

    ScriptWriter writer_;
    engine::InputPacer pacer_;
    SessionStart start_;
    engine::Window* window_ = nullptr;
    std::size_t replyObserver_ = 0;
    int checkpoints_ = 0;
};

}  // namespace host
