// Content errors: a missing picture, scene file, named child, clip or sound.
//
// They are quiet: one log line, one event for observers (the trace records it), and the caller
// carries on with an empty node, texture or a no-op. Nothing about content ever crashes the game.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct ContentError {
    std::string kind;    // "picture", "scene file", "child", "clip", "sound", ...
    std::string detail;  // what was asked for, and where
};

using ContentErrorObserver = std::function<void(const ContentError&)>;

// Logs "content error: <kind>: <detail>" and notifies the observers.
void reportContentError(std::string_view kind, std::string_view detail);

// How many content errors were reported since start (or the last reset).
std::size_t contentErrorCount();
void resetContentErrorCount();

std::size_t addContentErrorObserver(ContentErrorObserver observer);
void removeContentErrorObserver(std::size_t handle);

}  // namespace engine
