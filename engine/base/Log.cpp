// The plain-line log with its observers.
#include "engine/base/Log.h"

#include "engine/base/ObserverList.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Writes each line to standard error while echo is on, then passes it to the observers. Formatted
// text takes the same path through logLine. The flag and the observer list share one object built
// on first use, so logging also works during static initialisation.
struct LogState {
    bool echo = true;
    ObserverList<std::string_view> observers;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void logLine(std::string_view line) {
    LogState& s = state();
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    s.observers.notify(line);
}

void logFormat(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    // The first vsnprintf consumes args, so a second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // The returned length leaves out the terminator: 511 characters fit, 512 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(copy);
        logLine(std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<std::size_t>(n));
    logLine(big);
}

void setLogEcho(bool echo) {
    state().echo = echo;
}

std::size_t addLogObserver(LogObserver observer) {
    return state().observers.add(std::move(observer));
}

void removeLogObserver(std::size_t handle) {
    state().observers.remove(handle);
}

}  // namespace engine
