// Parsing play scripts line by line.
#include "host/PlayScript.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/event/EventListener.h"

namespace host {

namespace {

// Turns the text of a play script into commands and error lines, one script line at a time.
// parsePlayScript strips the comment and the outer white space, then a LineParser picks the verb,
// fills a fresh ScriptCommand and hands targets to parseScriptTarget. The number readers are
// strict, so that a slip in typing becomes an error with its line number and not a wrong value.
// Nothing is run here, and a bad line does not stop the lines after it.
std::string trim(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Splits off the first word; `rest` is what follows, trimmed.
std::string firstWord(const std::string& s, std::string* rest) {
    // Expects s to be trimmed already, as a leading space would give an empty first word. "stored
    // k  a b" gives "stored" with the rest "k  a b": spaces inside the rest survive.
    auto space = s.find_first_of(" \t");
    if (space == std::string::npos) {
        *rest = {};
        return s;
    }
    *rest = trim(s.substr(space));
    return s.substr(0, space);
}

// A number starts with its digits, a sign or a point: strtod and strtol would also skip space.
bool startsLikeNumber(const std::string& s) {
    return !s.empty() &&
           (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.');
}

bool parseNumber(const std::string& s, double* out) {
    if (!startsLikeNumber(s))
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The isfinite test catches "-inf", which passes the first-character check and is read without
    // an error. A lone "." converts nothing, so end stays on it and it is refused.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parseInteger(const std::string& s, long* out) {
    if (!startsLikeNumber(s))
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Refuses "3.5", which stops at the point, and "3 4", which stops at the space; a number past
    // the range of long sets errno.
    if (errno != 0 || *end != '\0')
        return false;
    *out = v;
    return true;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Parses one line into the command it refers to. Its methods answer true when the line is good;
// otherwise error says why and the command may be half filled, so the caller must drop it.
struct LineParser {
    ScriptCommand& cmd;
    std::string error;

    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    bool oneTarget(const std::string& rest, const char* usage) {
        // Exactly one word, so a point must be written without a space: "10,20" passes, while "10,
        // 20" is two words and fails.
        auto w = words(rest);
        if (w.size() != 1)
            return fail(std::string("expected ") + usage);
        if (!parseScriptTarget(w[0], &cmd.target))
            return fail("bad target '" + w[0] + "'");
        return true;
    }

    // Takes the whole rest of the line, inner spaces included, so JSON and file names need no
    // quotes around them.
    bool restText(const std::string& rest, const char* what) {
        if (rest.empty())
            return fail(std::string("expected ") + what);
        cmd.text = rest;
        return true;
    }

    bool parse(const std::string& line) {
        std::string rest;
        std::string verb = firstWord(line, &rest);
        if (verb == "level") {
            cmd.op = ScriptOp::Level;
            if (!parseInteger(rest, &cmd.number) || cmd.number < 1 || cmd.number > 10)
                return fail("expected 'level N' with N from 1 to 10");
            return true;
        }
        if (verb == "seed") {
            cmd.op = ScriptOp::Seed;
            if (!parseInteger(rest, &cmd.number))
                return fail("expected 'seed N'");
            return true;
        }
        if (verb == "wait") {
            cmd.op = ScriptOp::Wait;
            // Fractions are allowed: "wait 0.5" passes, while "wait -1" is read as a number and
            // then refused by the range.
            if (!parseNumber(rest, &cmd.seconds) || cmd.seconds < 0 || cmd.seconds > 86400)
                return fail("expected 'wait S' with S seconds (0 or more)");
            return true;
        }
        // The comma stores the op first; the answer is then that of the target check.
        if (verb == "tap")
            return (cmd.op = ScriptOp::Tap), oneTarget(rest, "'tap TARGET'");
        if (verb == "down")
            return (cmd.op = ScriptOp::Down), oneTarget(rest, "'down TARGET'");
        if (verb == "move")
            return (cmd.op = ScriptOp::Move), oneTarget(rest, "'move TARGET'");
        if (verb == "up")
            return (cmd.op = ScriptOp::Up), oneTarget(rest, "'up TARGET'");
        if (verb == "drag" || verb == "rub")
            return parseDragOrRub(verb, rest);
        if (verb == "key") {
            cmd.op = ScriptOp::Key;
            if (rest == "back") {
                cmd.number = engine::kKeyBack;
            } else if (rest == "backspace") {
                cmd.number = engine::kKeyBackspace;
            } else {
                return fail("expected 'key back' or 'key backspace'");
            }
            return true;
        }
        if (verb == "reply")
            return (cmd.op = ScriptOp::Reply), restText(rest, "'reply JSON'");
        if (verb == "screenshot")
            return (cmd.op = ScriptOp::Screenshot), restText(rest, "'screenshot FILE'");
        if (verb == "mark") {
            cmd.op = ScriptOp::Mark;
            return rest.empty() ? true : fail("'mark' takes nothing");
        }
        if (verb == "background" || verb == "foreground") {
            cmd.op = verb == "background" ? ScriptOp::Background : ScriptOp::Foreground;
            return rest.empty() ? true : fail("'" + verb + "' takes nothing");
        }
        if (verb == "expect")
            return parseExpect(rest);
        return fail("unknown command '" + verb + "'");
    }

    bool parseDragOrRub(const std::string& verb, const std::string& rest) {
        auto w = words(rest);
        bool drag = verb == "drag";
        cmd.op = drag ? ScriptOp::Drag : ScriptOp::Rub;
        const char* usage = drag ? "expected 'drag TARGET to TARGET [moves N]'"
                                 : "expected 'rub TARGET on TARGET moves N'";
        const char* joiner = drag ? "to" : "on";
        // Checks the word count before an index is used. "drag a to b" has 3 words and "drag a to
        // b moves 5" has 5, while a rub must have all 5. Other counts, such as a "moves" without
        // its number, are refused.
        bool shapeOk = w.size() >= 3 && w[1] == joiner &&
                       (drag ? (w.size() == 3 || (w.size() == 5 && w[3] == "moves"))
                             : (w.size() == 5 && w[3] == "moves"));
        if (!shapeOk)
            return fail(usage);
        if (!parseScriptTarget(w[0], &cmd.target))
            return fail("bad target '" + w[0] + "'");
        if (!parseScriptTarget(w[2], &cmd.other))
            return fail("bad target '" + w[2] + "'");
        // The default for a drag without "moves"; a rub has five words by now, so its own number
        // replaces it.
        cmd.number = 10;
        if (w.size() == 5 &&
            (!parseInteger(w[4], &cmd.number) || cmd.number < 1 || cmd.number > 100000))
            return fail("moves must be a whole number from 1");
        return true;
    }

    bool parseExpect(const std::string& all) {
        std::string rest;
        std::string what = firstWord(all, &rest);
        if (what == "scene") {
            cmd.op = ScriptOp::ExpectScene;
            if (words(rest).size() != 1)
                return fail("expected 'expect scene NAME'");
            cmd.text = rest;
            return true;
        }
        if (what == "visible")
            return (cmd.op = ScriptOp::ExpectVisible), oneTarget(rest, "'expect visible TARGET'");
        if (what == "hidden")
            return (cmd.op = ScriptOp::ExpectHidden), oneTarget(rest, "'expect hidden TARGET'");
        if (what == "absent")
            return (cmd.op = ScriptOp::ExpectAbsent), oneTarget(rest, "'expect absent TARGET'");
        if (what == "picture" || what == "opacity") {
            // Splits off just the target, so the picture's file name may hold spaces. A missing
            // target is the empty word, which parseScriptTarget refuses.
            std::string tail;
            std::string targetWord = firstWord(rest, &tail);
            if (!parseScriptTarget(targetWord, &cmd.target))
                return fail("bad target '" + targetWord + "'");
            if (what == "picture") {
                cmd.op = ScriptOp::ExpectPicture;
                return restText(tail, "'expect picture TARGET FILE'");
            }
            cmd.op = ScriptOp::ExpectOpacity;
            if (!parseInteger(tail, &cmd.number) || cmd.number < 0 || cmd.number > 255)
                return fail("expected 'expect opacity TARGET N' with N from 0 to 255");
            return true;
        }
        if (what == "played")
            return (cmd.op = ScriptOp::ExpectPlayed), restText(rest, "a FILE");
        if (what == "not-played")
            return (cmd.op = ScriptOp::ExpectNotPlayed), restText(rest, "a FILE");
        if (what == "sent")
            return (cmd.op = ScriptOp::ExpectSent), restText(rest, "a NAME");
        if (what == "not-sent")
            return (cmd.op = ScriptOp::ExpectNotSent), restText(rest, "a NAME");
        if (what == "opened")
            return (cmd.op = ScriptOp::ExpectOpened), restText(rest, "a URL");
        if (what == "stored") {
            cmd.op = ScriptOp::ExpectStored;
            std::string value;
            // The key is one word and the value everything after it: "expect stored k 1 2" has the
            // key "k" and the value "1 2".
            cmd.key = firstWord(rest, &value);
            if (cmd.key.empty() || value.empty())
                return fail("expected 'expect stored KEY VALUE'");
            cmd.text = value;
            return true;
        }
        if (what == "clean") {
            cmd.op = ScriptOp::ExpectClean;
            return rest.empty() ? true : fail("'expect clean' takes nothing");
        }
        return fail("unknown expectation '" + what + "'");
    }
};

// A '#' starts a comment at the start of a line or after white space, unless it begins a tag
// segment ("tap #3"); inside a word ("a/#3", a URL's "#part", JSON) it is text.
std::string stripComment(const std::string& line) {
    // Looks for the first '#' that opens a comment: "tap #3 # go" passes over the '#' before 3 and
    // is cut at the second, giving "tap #3 ". A comment after a command therefore must not have a
    // digit right behind its '#'.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#')
            continue;
        bool atWordStart = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        // At the very start of a line even "#3" is a comment, since no command begins with a tag.
        bool tagSegment =
            i > 0 && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]));
        if (atWordStart && !tagSegment)
            return line.substr(0, i);
    }
    return line;
}

}  // namespace

// Reads a point "x,y" or a path of names and #tags parted by slashes, and writes *out only on
// success.
bool parseScriptTarget(const std::string& word, ScriptTarget* out) {
    ScriptTarget t;
    t.text = word;
    if (word.empty())
        return false;
    // A comma decides for a point, so a name in a path cannot hold one. "12.5,-3" gives x 12.5 and
    // y -3; "1,2,3" fails because its second part, "2,3", is no number.
    if (auto comma = word.find(','); comma != std::string::npos) {
        double x = 0, y = 0;
        if (!parseNumber(word.substr(0, comma), &x) || !parseNumber(word.substr(comma + 1), &y))
            return false;
        // A point is kept as floats; a coordinate past their range has no value there.
        constexpr double kLargest = std::numeric_limits<float>::max();
        if (std::fabs(x) > kLargest || std::fabs(y) > kLargest)
            return false;
        t.isPoint = true;
        t.point = {static_cast<float>(x), static_cast<float>(y)};
        *out = t;
        return true;
    }
    std::size_t start = 0;
    // The test is <= because after "a/" start equals the length, and the extra pass finds the
    // empty last part and refuses it. "menu/#3" gives the name "menu", then the tag 3.
    while (start <= word.size()) {
        auto slash = word.find('/', start);
        std::string part =
            word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty())
            return false;
        PathSegment seg;
        if (part[0] == '#') {
            long tag = 0;
            if (!parseInteger(part.substr(1), &tag))
                return false;
            seg.byTag = true;
            seg.tag = static_cast<int>(tag);
        } else {
            seg.name = part;
        }
        t.path.push_back(seg);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    *out = t;
    return true;
}

ParsedScript parsePlayScript(const std::string& text) {
    ParsedScript script;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the numbers in errors match the script's own
        // lines.
        ++number;
        std::string line = raw;
        // The comment goes before the trim, as cutting it can leave a space at the end: "up # x"
        // becomes "up " and then "up".
        line = stripComment(line);
        line = trim(line);
        if (line.empty())
            continue;
        // New for each line, so no target, text or number of an earlier line is carried over.
        ScriptCommand cmd;
        cmd.line = number;
        cmd.source = line;
        LineParser parser{cmd, {}};
        if (parser.parse(line)) {
            // Good lines are kept even when others fail, so a caller that needs the whole script
            // has to look at errors as well.
            script.commands.push_back(cmd);
        } else {
            script.errors.push_back("line " + std::to_string(number) + ": " + parser.error +
                                    " in '" + line + "'");
        }
    }
    return script;
}

}  // namespace host
