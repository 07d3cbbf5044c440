// Play scripts: the line language that drives the game headless, parsed into commands.
//
// One command a line, '#' starts a comment. A TARGET is a node path "a/b/#3" or a point "X,Y"
// in design coordinates. FILE, URL, JSON and stored VALUEs take the rest of the line, so names
// with spaces need no quoting. Parsing reports every malformed line with its number.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace host {

struct PathSegment {
    bool byTag = false;
    int tag = 0;
    std::string name;
};

struct ScriptTarget {
    std::string text;  // as written
    bool isPoint = false;
    engine::Vec2 point;
    std::vector<PathSegment> path;
};

enum class ScriptOp {
    Level,
    Seed,
    Wait,
    Tap,
    Down,
    Move,
    Up,
    Drag,
    Rub,
    Key,
    Reply,
    Screenshot,
    Mark,
    Background,
    Foreground,
    ExpectScene,
    ExpectVisible,
    ExpectHidden,
    ExpectAbsent,
    ExpectPicture,
    ExpectOpacity,
    ExpectPlayed,
    ExpectNotPlayed,
    ExpectSent,
    ExpectNotSent,
    ExpectOpened,
    ExpectStored,
    ExpectClean,
};

struct ScriptCommand {
    int line = 0;
    std::string source;  // the line as written, for messages
    ScriptOp op = ScriptOp::Mark;
    ScriptTarget target;  // first target
    ScriptTarget other;   // second target of drag and rub
    long number = 0;      // level, seed, moves, opacity, key code
    double seconds = 0;   // wait
    std::string text;     // file, URL, JSON, scene or message name, stored value
    std::string key;      // stored key
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> errors;  // "line N: ..." for each malformed line
    bool ok() const { return errors.empty(); }
};

ParsedScript parsePlayScript(const std::string& text);

// Parses "a/b/#3" or "X,Y"; answers false for an empty or malformed target.
bool parseScriptTarget(const std::string& word, ScriptTarget* out);

}  // namespace host
