// The event dispatcher: delivers touches, keys and acceleration to listeners.
//
// The order listeners are asked in, for every kind of event:
//   1. fixed priorities below 0, lowest first;
//   2. scene-graph listeners, the node drawn on top first (tree draw order of the running scene,
//      then global z: a higher global z is drawn later, so it is asked earlier). Listeners of a
//      node outside the running scene, paused (the node is not running) or disabled are skipped;
//   3. fixed priorities above 0, lowest first.
// Equal places keep the order the listeners were added in.
//
// Handlers may add and remove listeners, even all of them: a listener removed during a walk is
// not called afterwards, one added during a walk waits for the next event. Registered listeners
// are retained; a node's listeners go when the node is cleaned up or destroyed.
//
// While disabled (the director's fade) nothing at all is delivered. A touch that ends during the
// fade ends its claims silently, without a cancel: whoever claimed it is on the way out, and a
// cancel handled like an end would press a button of the old screen.
//
// Main thread only.
#pragma once

#include <cstddef>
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
    // the node is not running; removed when the node is cleaned up. A null node or a listener
    // that is already registered logs a line and registers nothing.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A listener with a fixed priority: negative ones are asked before the scene-graph ones,
    // positive ones after; lower first. 0 is not allowed (logs a line, registers nothing).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Unregisters and releases the listener; a listener that is not registered is ignored.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    // Called by Node::pause / Node::resume for the node's own listeners.
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);

    // Off during a scene's fade: nothing is delivered.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // How many listeners are registered.
    std::size_t listenerCount() const;

    // Input from the platform, in design coordinates.
    //
    // Touches go one by one: began is offered in the asking order until a listener that
    // swallows claims it; moved, ended and cancelled go only to the listeners that claimed it,
    // in the order they claimed. Each id keeps one Touch (location, previous, start). A began
    // for an id that is still down first cancels the old touch; follow-ups of an unknown id are
    // ignored.
    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    // To every keyboard listener in the asking order (key codes in EventListener.h).
    void dispatchKey(int keyCode, bool pressed);
    // To every acceleration listener in the asking order; `timestamp` in seconds.
    void dispatchAcceleration(float x, float y, float z, double timestamp);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
