// Writing a play script as a session goes: every event at the frame it reached the game.
//
// The replay runs one frame after each touch, key and reply, so the writer keeps the frame the
// replay will have reached and writes the wait that brings it to the next event's frame. Each
// line is flushed as it is written: a session that dies still leaves its script up to there.
// A line that would not read back as written (a value across lines, a '#' that would start a
// comment) is left out with a comment saying so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/event/EventDispatcher.h"

namespace host {

class ScriptWriter {
public:
    ScriptWriter() = default;
    ~ScriptWriter();
    ScriptWriter(const ScriptWriter&) = delete;
    ScriptWriter& operator=(const ScriptWriter&) = delete;

    // Creates (or empties) the file and writes its first line; answers false with errorText()
    // when it cannot.
    bool open(const std::string& path);
    const std::string& errorText() const { return error_; }
    // Sends the lines to `sink` instead of a file.
    void writeTo(std::function<void(const std::string& line)> sink) { sink_ = std::move(sink); }

    // Seconds of game time a frame lasts (the waits are whole frames of it).
    void setFrameSeconds(double seconds) { frameSeconds_ = seconds; }

    // The seed if one was given, and the level the session started at (0: at launch).
    void header(std::optional<long> seed, int level);
    void touch(engine::TouchPhase phase, engine::Vec2 point, std::uint64_t frame);
    void key(int keyCode, std::uint64_t frame);
    void reply(const std::string& json, std::uint64_t frame);
    // Where the session is at `frame`: its screen, the stored values that changed, and, when
    // no content error has been logged, that none was.
    void checks(const std::string& scene,
                const std::vector<std::pair<std::string, engine::Value>>& stored, bool clean,
                std::uint64_t frame, const std::string& why);

    // "X,Y" with the shortest digits that read back as the same point.
    static std::string pointText(engine::Vec2 point);
    // A value as `expect stored` writes it.
    static std::string valueText(const engine::Value& value);

private:
    void waitFor(std::uint64_t frame);
    void line(const std::string& text);

    std::FILE* file_ = nullptr;
    std::function<void(const std::string&)> sink_;
    std::string error_;
    bool writeFailed_ = false;
    double frameSeconds_ = 1.0 / 30;
    std::uint64_t replayFrame_ = 0;  // the frame the replay has reached after the last line
};

}  // namespace host
