// The game's log file in the data folder: every log line, diagnostic lines included, so that a
// quiet terminal loses nothing.
//
// It is bounded: once the file passes its size limit it is moved aside to NAME.1 (replacing the
// one there) and a new one begun, so the two never hold much more than twice the limit. Runs
// append to it, each starting with a line of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/base/Log.h"

namespace host {

class LogFile {
public:
    static constexpr std::size_t kDefaultLimitBytes = 1024 * 1024;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` for appending; false when it cannot be written.
    bool open(const std::string& path, std::size_t limitBytes = kDefaultLimitBytes);
    // Writes the engine's log lines from now on, until detach().
    void attach();
    void detach();

    // One line, with the game time and, for a notice, a mark that it is one.
    void write(engine::LogLevel level, std::string_view line);

private:
    void startAgain();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::size_t limit_ = kDefaultLimitBytes;
    std::size_t size_ = 0;
    std::size_t observer_ = 0;
};

}  // namespace host
