// Instant actions: things that happen at once, on their first step or at their place in a
// sequence (call back, show, hide, place, remove the node from its parent).
#pragma once

#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// Calls a function. The function may stop the node's actions, run new ones or remove the node;
// the action and the node stay alive until the step is over.
class CallFunc : public ActionInstant {
public:
    // An autoreleased action calling `fn` (an empty function does nothing).
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

// Makes the node invisible (its actions keep running).
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

// Puts the node at `position` (design points, in its parent's space).
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 position_;
};

// Removes the node from its parent with cleanup, which stops all its actions, this one's
// sequence included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void update(float t) override;
};

}  // namespace engine
