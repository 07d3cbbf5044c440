// The trace: one JSON object a line for everything that happens, each with the game time.
//
// Kinds: "scene" (name: the screen's class), "effect", "music", "volume", "sent", "received",
// "url", "store", "capture", "content-error", "log", "background", "foreground". Attach()
// subscribes to the engine's observers; the host adds the events only it sees (replies it
// delivers).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

struct json_t;

namespace engine {
class Scene;
}

namespace host {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens `path` for writing; answers false (with errorText()) when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Closes the file; false (with errorText()) when any event could not be written.
    bool close();
    bool failed() const { return failed_; }
    const std::string& errorText() const { return error_; }

    // Subscribes to scene changes, audio, messages, URLs, store writes, content errors and log
    // lines. Call once after open().
    void attach();
    void detach();

    // Writes one event with the current game time.
    void record(const std::string& kind, const engine::ValueDict& fields);

private:
    void fail();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    bool failed_ = false;
    std::vector<std::pair<int, std::size_t>> subscriptions_;
    bool writing_ = false;  // a log line written while writing an event is not traced again
};

// A trace string of exactly the bytes of `text`: a zero byte is kept (as \u0000), and a byte
// that is not part of well-formed UTF-8 is written as the four characters \xNN. Never null.
json_t* traceString(const std::string& text);

// The class name of the screen a scene shows (its first child's class), e.g. "MainMenu".
std::string screenClassName(engine::Scene* scene);

}  // namespace host
