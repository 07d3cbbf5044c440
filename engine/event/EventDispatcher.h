// The event dispatcher: delivers touches, keys and acceleration to listeners.
//
// (Core interface; the listener classes live beside it in this folder.)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class EventListener;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // A listener bound to `node`: asked in draw order, the node drawn on top first; paused while
    // the node is not running; removed when the node is cleaned up.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A listener with a fixed priority: negative ones are asked before the scene-graph ones,
    // positive ones after; lower first. 0 is not allowed.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    // Off during a scene's fade: nothing is delivered.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Input from the platform, in design coordinates.
    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    void dispatchKey(int keyCode, bool pressed);
    void dispatchAcceleration(float x, float y, float z, double timestamp);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
