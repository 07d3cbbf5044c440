// The engine's log: plain text lines, echoed to standard error and handed to observers.
//
// A line is a notice (a warning or an error for whoever runs the game) or a diagnostic line
// (what the game reports of its own working: positions, the steps of a flow). Diagnostic lines
// carry no behaviour; they are echoed only when asked for, and observers (the trace, the log
// file, tests) get every line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Notice, Diagnostic };

using LogObserver = std::function<void(std::string_view line)>;
using LeveledLogObserver = std::function<void(LogLevel level, std::string_view line)>;

// Writes one notice (a trailing newline is not needed).
void logLine(std::string_view line);
// printf-style formatting of one notice.
void logFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one diagnostic line.
void logDiagnostic(std::string_view line);
void logDiagnosticFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Which lines are echoed to standard error.
enum class LogEcho { Nothing, Notices, Everything };
void setLogEcho(LogEcho echo);
// true: every line (the default); false: none (tests turn it off).
void setLogEcho(bool echo);

// Observers are called for every line in the order they were added. Returns a handle.
std::size_t addLogObserver(LogObserver observer);
std::size_t addLogObserver(LeveledLogObserver observer);
void removeLogObserver(std::size_t handle);

}  // namespace engine
