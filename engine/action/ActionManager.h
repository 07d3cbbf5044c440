// Runs every node's actions once a frame, in the order the nodes first ran one.
//
// Actions may be added, stopped or have their node removed from inside an action's own step:
// an action added during a frame takes its first step in the next frame; a stopped one gets
// stop() at once (so a sequence knows to go no further) and is released after the walk. The
// manager keeps every action and its node alive until then.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Starts `action` on `target` (both retained); `paused` applies when the target has no
    // running actions yet. Null arguments do nothing.
    void addAction(Action* action, Node* target, bool paused);
    // Stops one action, all of a node's, or a node's first one with `tag`.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    // The node's first running action with `tag`, or null.
    Action* actionByTag(int tag, const Node* target) const;
    std::size_t runningActionCount(const Node* target) const;

    // Holds or releases a node's actions where they are (the node calls these on exit/enter).
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every unpaused action by `dt`, then drops the finished ones.
    void update(float dt);

private:
    struct Element;
    Element* elementFor(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    bool updating_ = false;
};

}  // namespace engine
