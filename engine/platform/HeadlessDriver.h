// Driving the engine headless from tests and scripts: time on the virtual clock, touches in
// design coordinates, keys, and reading back nodes, played effects and stored keys.
//
// Every touch event is followed by one frame, so a tap is a touch down, a frame, a touch up and a
// frame. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {

class Node;

class HeadlessDriver {
public:
    // Starts recording the effects played from now on.
    HeadlessDriver();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs whole frames of the director's frame interval until `seconds` have passed (rounded to
    // the nearest frame).
    void advance(double seconds);
    void frames(int count);
    // Replaces how one frame runs (the host paces frames to real time while transfers run).
    void setFrameRunner(std::function<void()> runFrame) { runFrame_ = std::move(runFrame); }

    // Touch events for finger 0 at a design point, each followed by one frame.
    void touchDown(Vec2 point);
    void touchMove(Vec2 point);
    void touchUp(Vec2 point);
    void tap(Vec2 point);
    // Down at `from`, `moves` moves evenly on to `to` (the last one at `to`), up at `to`.
    void drag(Vec2 from, Vec2 to, int moves);
    // A key pressed and released, then one frame.
    void pressKey(int keyCode);

    // The first node named `name` breadth-first below the running scene, or null.
    static Node* findNode(const std::string& name);
    // The centre of a node's box on screen, in design coordinates.
    static Vec2 centreOf(const Node* node);
    // Whether the node and all its ancestors are visible.
    static bool isShown(const Node* node);

    // Effects played (by the names the game gave) since construction or the last clear.
    const std::vector<std::string>& effectsPlayed() const { return effects_; }
    bool wasPlayed(const std::string& name) const;
    void clearEffects() { effects_.clear(); }

    // The value stored under `key` (null when absent).
    static Value stored(const std::string& key);

private:
    void frame();

    std::function<void()> runFrame_;
    std::vector<std::string> effects_;
    std::size_t audioObserver_ = 0;
};

}  // namespace engine
