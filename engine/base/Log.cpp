// The plain-line log with its observers.
#include "engine/base/Log.h"

#include "engine/base/ObserverList.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Turns each log call into one finished line and sends it through write(), which echoes it if the
// echo setting allows and then notifies the observers. The printf-style calls build their text in
// writeFormatted() first. Setting and observers share one state, created on first use, so code
// running before main() can log too.
struct LogState {
    LogEcho echo = LogEcho::Everything;
    ObserverList<LogLevel, std::string_view> observers;
};

LogState& state() {
    static LogState s;
    return s;
}

void write(LogLevel level, std::string_view line) {
    LogState& s = state();
    bool echo =
        s.echo == LogEcho::Everything || (s.echo == LogEcho::Notices && level == LogLevel::Notice);
    if (echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    // The view may point into a local buffer of writeFormatted(), so an observer that keeps the
    // line must copy the text.
    s.observers.notify(level, line);
}

void writeFormatted(LogLevel level, const char* format, va_list args) {
    char small[512];
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for a long line needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // n leaves out the terminator: 511 characters still fit, 512 do not and are formatted again at
    // full size.
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(copy);
        write(level, std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<std::size_t>(n));
    write(level, big);
}

}  // namespace

void logLine(std::string_view line) {
    write(LogLevel::Notice, line);
}

void logFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Notice, format, args);
    va_end(args);
}

void logDiagnostic(std::string_view line) {
    write(LogLevel::Diagnostic, line);
}

void logDiagnosticFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(LogLevel::Diagnostic, format, args);
    va_end(args);
}

void setLogEcho(LogEcho echo) {
    state().echo = echo;
}

void setLogEcho(bool echo) {
    setLogEcho(echo ? LogEcho::Everything : LogEcho::Nothing);
}

std::size_t addLogObserver(LogObserver observer) {
    // The wrapper drops the level, so both kinds of observer share one list and one sequence of
    // handles.
    return state().observers.add(
        [observer = std::move(observer)](LogLevel, std::string_view line) { observer(line); });
}

std::size_t addLogObserver(LeveledLogObserver observer) {
    return state().observers.add(std::move(observer));
}

void removeLogObserver(std::size_t handle) {
    state().observers.remove(handle);
}

}  // namespace engine
