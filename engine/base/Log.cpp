// The plain-line log with its observers.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct LogState {
    bool echo = true;
    std::size_t nextHandle = 1;
    std::vector<std::pair<std::size_t, LogObserver>> observers;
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
    // Copy so that an observer may remove itself while being called.
    auto observers = s.observers;
    for (auto& [handle, observer] : observers)
        observer(line);
}

void logFormat(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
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
    LogState& s = state();
    std::size_t handle = s.nextHandle++;
    s.observers.emplace_back(handle, std::move(observer));
    return handle;
}

void removeLogObserver(std::size_t handle) {
    auto& list = state().observers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == handle) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace engine
