// Play-script lines for the events of a window session.
#include "host/ScriptWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/event/EventListener.h"
#include "host/PlayScript.h"
#include "host/TerminalText.h"

namespace host {

namespace {

// Takes spaces, tabs and carriage returns off both ends; a string of nothing else gives empty.
// reply() compares the parser's text with this, so blanks around the JSON do not count as a
// difference.
std::string trimmed(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// The command the line reads back as, if it is exactly one.
std::optional<ScriptCommand> readBack(const std::string& line) {
    ParsedScript parsed = parsePlayScript(line);
    // Text whose line break makes a second command is refused here, and so is text that parses to
    // no command at all.
    if (!parsed.ok() || parsed.commands.size() != 1)
        return std::nullopt;
    return parsed.commands[0];
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a `to` that contains `from` cannot loop.
    // `from` must not be empty, as an empty string is found at every position.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text = buffer;
    // Cuts the zeros after the decimals, then a bare point: "0.5000" becomes "0.5", and "10.0000"
    // becomes "10." and then "10". The point stops the cut, so the zeros of a whole number stay.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

const char* const kFirstLine = "# Recorded from a window session; replay with --headless --script.";

}  // namespace

ScriptWriter::~ScriptWriter() {
    if (file_)
        std::fclose(file_);
}

bool ScriptWriter::open(const std::string& path) {
    std::string shown = "'" + terminalText(path) + "'";
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error_ = "cannot write the recorded script to " + shown + ": " + std::strerror(errno);
        return false;
    }
    // The first line is written through at once: a file that takes nothing (a full disk) is
    // refused before the session starts, not found empty after it.
    if (std::fputs(kFirstLine, file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        // The message is made before fclose, which may change errno.
        error_ = "cannot write the recorded script to " + shown + ": " + std::strerror(errno);
        std::fclose(file_);
        // Null keeps the destructor from closing the file a second time and makes line() drop what
        // comes later.
        file_ = nullptr;
        return false;
    }
    return true;
}

void ScriptWriter::line(const std::string& text) {
    // A sink takes the place of the file even when one is open.
    if (sink_) {
        sink_(text);
        return;
    }
    // After one failed write nothing more is tried, so the script has no gap in its middle and the
    // failure is logged once.
    if (!file_ || writeFailed_)
        return;
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        writeFailed_ = true;
        engine::logLine("recorder: the script could not be written on; it stops here");
    }
}

std::string ScriptWriter::pointText(engine::Vec2 point) {
    auto shortest = [](float v) {
#if defined(__cpp_lib_to_chars)
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
#else
        // The web build's standard library has no floating-point to_chars. The same text: the
        // fewest digits that read back as the same float, written fixed or with an exponent,
        // whichever is shorter (fixed on a tie).
        char fixed[64], exponent[64];
        // Tries one to nine significant digits; nine are enough for any finite float to read back
        // the same.
        for (int digits = 0; digits < 9; ++digits) {
            std::snprintf(exponent, sizeof exponent, "%.*e", digits, static_cast<double>(v));
            if (std::strtof(exponent, nullptr) == v)
                break;
        }
        // Adds decimals until the text reads back as the same float. For 0.1 this gives "0.1"
        // against "1e-01", so fixed wins; for 100000 it gives "100000" against "1e+05", so the
        // exponent wins.
        for (int decimals = 0; decimals < 48; ++decimals) {
            std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(v));
            if (std::strtof(fixed, nullptr) == v)
                break;
        }
        return std::string(std::strlen(fixed) <= std::strlen(exponent) ? fixed : exponent);
#endif
    };
    return shortest(point.x) + "," + shortest(point.y);
}

std::string ScriptWriter::valueText(const engine::Value& value) {
    if (value.isBool())
        return value.asBool() ? "true" : "false";
    if (value.isInt())
        return std::to_string(value.asInt());
    if (value.isString())
        return value.asString();
    return {};
}

// Brings the replay up to `frame` before a line is written. With the replay at frame 10, an event
// at 13 and 30 frames a second, it writes "wait 0.1". The event then uses a frame, leaving the
// replay at 14, so an event at 14 needs no wait.
void ScriptWriter::waitFor(std::uint64_t frame) {
    if (frame > replayFrame_)
        line("wait " + numberText(static_cast<double>(frame - replayFrame_) * frameSeconds_));
    // An event that came in a frame the replay has already used runs one frame late there.
    replayFrame_ = std::max(replayFrame_, frame);
}

void ScriptWriter::header(std::optional<long> seed, int level) {
    if (seed)
        line("seed " + std::to_string(*seed));
    if (level > 0)
        line("level " + std::to_string(level));
}

// A phase that is neither Began nor Moved is written as "up". The count goes up after the line
// because the replay spends one frame on each touch; without that, each later wait would be a
// frame too long.
void ScriptWriter::touch(engine::TouchPhase phase, engine::Vec2 point, std::uint64_t frame) {
    const char* verb = phase == engine::TouchPhase::Began   ? "down"
                       : phase == engine::TouchPhase::Moved ? "move"
                                                            : "up";
    waitFor(frame);
    line(std::string(verb) + " " + pointText(point));
    ++replayFrame_;
}

void ScriptWriter::key(int keyCode, std::uint64_t frame) {
    const char* name = keyCode == engine::kKeyBack        ? "back"
                       : keyCode == engine::kKeyBackspace ? "backspace"
                                                          : nullptr;
    // Other keys return before waitFor, so they leave neither a stray wait nor a change in the
    // replay's frame.
    if (!name)
        return;
    waitFor(frame);
    line(std::string("key ") + name);
    ++replayFrame_;
}

void ScriptWriter::reply(const std::string& json, std::uint64_t frame) {
    // JSON keeps its meaning with line breaks as spaces, and a '#' only stands inside its
    // strings, where an escape says the same.
    std::string oneLine = replaceAll(replaceAll(json, "\r", " "), "\n", " ");
    std::string text;
    for (const std::string& candidate : {oneLine, replaceAll(oneLine, "#", "\\u0023")}) {
        auto back = readBack("reply " + candidate);
        if (back && back->op == ScriptOp::Reply && back->text == trimmed(candidate)) {
            text = back->text;
            break;
        }
    }
    // The wait comes before the test for empty text, so the comment about a left-out reply stands
    // at its place in time. That branch does not count a frame, since the replay delivers nothing
    // there.
    waitFor(frame);
    if (text.empty()) {
        line("# a reply that cannot be written as one line was left out here");
        return;
    }
    line("reply " + text);
    ++replayFrame_;
}

void ScriptWriter::checks(const std::string& scene,
                          const std::vector<std::pair<std::string, engine::Value>>& stored,
                          bool clean, std::uint64_t frame, const std::string& why) {
    // Checks use no frame of the replay: after the wait, replayFrame_ stays where it is, and an
    // event in the same frame can follow without a wait.
    waitFor(frame);
    line("# " + why);
    if (!scene.empty())
        line("expect scene " + scene);
    for (const auto& [key, value] : stored) {
        std::string text = valueText(value);
        std::string check = "expect stored " + key + " " + text;
        auto back = readBack(check);
        // Key and value are compared separately, so a key whose space moves the split between the
        // two is caught, as is a value cut short by a line break. The comment written instead has
        // the key's line breaks replaced, or its rest would stand as a line of its own.
        if (back && back->op == ScriptOp::ExpectStored && back->key == key && back->text == text)
            line(check);
        else
            line("# not checked: the value of " + replaceAll(key, "\n", " ") +
                 " cannot be written on one line");
    }
    if (clean)
        line("expect clean");
}

}  // namespace host
