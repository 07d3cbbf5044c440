// The engine's log: plain text lines, echoed to standard error and handed to observers.
//
// The game's diagnostic lines carry no behaviour; observers exist so the trace can record them
// and tests can read them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogObserver = std::function<void(std::string_view line)>;

// Writes one line (a trailing newline is not needed).
void logLine(std::string_view line);
// printf-style formatting of one line.
void logFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether lines are echoed to standard error (on by default; tests turn it off).
void setLogEcho(bool echo);

// Observers are called for every line in the order they were added. Returns a handle.
std::size_t addLogObserver(LogObserver observer);
void removeLogObserver(std::size_t handle);

}  // namespace engine
