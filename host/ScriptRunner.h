// Runs a parsed play script against the game, headless on the virtual clock.
//
// Each touch event of tap, drag and rub is one frame after the last; `wait` advances game time;
// the `expect` checks read the running scene's nodes, the sounds, messages and URLs seen since
// the last `mark`, the settings store and the content-error count. The first failed check stops
// the script.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/HeadlessDriver.h"
#include "host/PlayScript.h"

namespace engine {
class Node;
class Renderer;
}  // namespace engine

namespace host {

// What the runner needs from the game.
class ScriptGame {
public:
    virtual ~ScriptGame() = default;
    // Starts the game as at launch (start scene first).
    virtual void launch() = 0;
    // Writes the start values as at launch, then runs level n's scene first, with no fade.
    // Answers false when the game has no level n.
    virtual bool startLevel(int n) = 0;
    // Hands a reply to the game as the Java part would.
    virtual void deliverReply(const std::string& json) = 0;
};

struct ScriptResult {
    int status = 0;  // 0: every expectation held; 1: one failed
    std::string failure;
};

class ScriptRunner {
public:
    ScriptRunner(ScriptGame& game, engine::Renderer* renderer);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the script; answers how it ended.
    ScriptResult run(const ParsedScript& script);

    // Where screenshots with a relative name go (empty: the working directory).
    std::string screenshotFolder;
    // Called for each screenshot written (path), e.g. for the demo's list.
    std::function<void(const std::string& path)> onScreenshot;

    // Finds the node a target names in the running scene (null if none).
    static engine::Node* findTarget(const ScriptTarget& target);

private:
    bool execute(const ScriptCommand& cmd, std::string& found);
    bool pointOf(const ScriptTarget& target, engine::Vec2& point, std::string& found);

    ScriptGame& game_;
    engine::Renderer* renderer_;
    engine::HeadlessDriver driver_;
    std::vector<std::string> sent_, opened_;
    std::vector<std::size_t> subscriptions_;
};

}  // namespace host
