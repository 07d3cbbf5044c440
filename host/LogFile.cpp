// Writing the log lines to a bounded file in the data folder.
#include "host/LogFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/Director.h"

namespace host {

namespace {

// A line longer than this is cut: one runaway line must not fill the file.
constexpr std::size_t kLongestLine = 4096;

}  // namespace

LogFile::~LogFile() {
    // The observer captures this object, so it has to be removed before the file closes and the
    // members die.
    detach();
    if (file_)
        std::fclose(file_);
}

bool LogFile::open(const std::string& path, std::size_t limitBytes) {
    path_ = path;
    limit_ = limitBytes;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_)
        return false;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // Bytes from earlier runs count towards the limit; a size that cannot be read counts as 0.
    size_ = ec ? 0 : static_cast<std::size_t>(size);
    std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    write(engine::LogLevel::Notice, std::string("--- tamberlune started ") + stamp);
    return true;
}

void LogFile::attach() {
    // An observer_ of 0 means not attached, so a second call does not add an observer that would
    // write each line twice.
    if (!file_ || observer_)
        return;
    observer_ = engine::addLogObserver(
        [this](engine::LogLevel level, std::string_view line) { write(level, line); });
}

void LogFile::detach() {
    if (observer_)
        engine::removeLogObserver(observer_);
    observer_ = 0;
}

void LogFile::write(engine::LogLevel level, std::string_view line) {
    if (!file_)
        return;
    // Checked before writing, so the file can pass the limit by one line at most.
    if (size_ >= limit_)
        startAgain();
    // startAgain may have failed to reopen the file; the line is then dropped.
    if (!file_)
        return;
    std::string text(line.substr(0, kLongestLine));
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    int n = std::fprintf(file_, "%9.2f %s %s\n", engine::Director::instance().totalTime(),
                         level == engine::LogLevel::Notice ? "!" : " ", text.c_str());
    std::fflush(file_);
    if (n > 0)
        size_ += static_cast<std::size_t>(n);
}

void LogFile::startAgain() {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // If the move failed, "w" empties the old file in place, which still keeps the limit; after a
    // move the path is free and "a" begins a new file.
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    size_ = 0;
}

}  // namespace host
