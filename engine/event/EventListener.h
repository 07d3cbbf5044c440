// Event listeners: touch (single touch, swallowing), keyboard, acceleration and physics contact.
//
// A touch listener's frame-by-frame behaviour:
//
//   event    | began returned true (claimed)          | began returned false / not asked
//   ---------+-----------------------------------------+-------------------------------------
//   began    | with swallowing, no later listener sees | the next listener is asked
//            | this touch at all                       |
//   moved    | goes to this listener only              | not delivered to this listener
//   ended /  | goes to this listener only, then the    | not delivered to this listener
//   cancelled| claim ends                              |
//
// Listeners are registered with the dispatcher (EventDispatcher.h). Adding or removing one,
// even all of them, from inside a handler is safe: a removed listener is not called again, an
// added one waits for the next event.
#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

// Key codes of the keys the game listens to.
enum KeyCode : int {
    kKeyBack = 6,  // the back key; Escape on the desktop
    kKeyBackspace = 7,
};

// One finger on the screen, in design coordinates.
class Touch {
public:
    int id() const { return id_; }
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    Vec2 delta() const { return location_ - previous_; }

    // Used by the dispatcher.
    void set(int id, Vec2 location, bool began);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

struct Acceleration {
    float x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class EventListener : public Ref {
public:
    enum class Type { Touch, Keyboard, Acceleration, Contact };

    Type type() const { return type_; }
    // A disabled listener receives nothing until enabled again.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Dispatcher bookkeeping.
    Node* sceneGraphNode() const { return node_; }
    void setSceneGraphNode(Node* node) { node_ = node; }
    int fixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int p) { fixedPriority_ = p; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool isRegistered() const { return registered_; }
    void setRegistered(bool registered) { registered_ = registered; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    TouchListener() : EventListener(Type::Touch) {}

    // Answer true to claim the touch: its moved, ended and cancelled come to this listener.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    // With swallowing, a claimed touch is not offered to any later listener.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    KeyboardListener() : EventListener(Type::Keyboard) {}

    std::function<void(int keyCode)> onKeyPressed;
    std::function<void(int keyCode)> onKeyReleased;
};

class AccelerationListener : public EventListener {
public:
    static AccelerationListener* create(std::function<void(const Acceleration&)> handler);
    AccelerationListener() : EventListener(Type::Acceleration) {}

    std::function<void(const Acceleration&)> onAcceleration;
};

// Physics contacts; the idle physics world never reports any, but the game registers one.
class ContactListener : public EventListener {
public:
    static ContactListener* create();
    ContactListener() : EventListener(Type::Contact) {}

    std::function<bool()> onContactBegin;
    std::function<bool()> onContactPreSolve;
    std::function<void()> onContactPostSolve;
};

}  // namespace engine
