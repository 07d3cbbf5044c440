// The action base classes: something a node runs over time, stepped by the action manager.
//
// Timing is exact on the frame clock: each step adds the frame's time to the elapsed time
// (the first step too), and an interval action is done once the elapsed time reaches its
// duration within kTimeEpsilon, so a 2 s wait at 30 fps ends on its 60th frame.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Absorbs the rounding of summing 1/30 s steps.
inline constexpr double kTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its node; called by the action manager when the action is run.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped (also from inside its own step, when a callback
    // stops the node's actions); the target is cleared.
    virtual void stop();
    // Advances by one frame of `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies progress `t` (0 at the start, 1 at the end; easings may go beyond).
    virtual void update(float t);
    virtual bool isDone() const { return true; }
    // A fresh, unstarted copy.
    virtual Action* clone() const = 0;

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration, so it can be part of a sequence or spawn.
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Applies the state `seconds` into the action; composites use it to hand exact times to
    // their parts (a progress would lose frames to float rounding over long sequences). Values
    // outside [0, duration] come from easings that undershoot or overshoot. The default maps to
    // update(seconds / duration), and to update(1) when the duration is 0.
    virtual void advanceTo(double seconds);
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

// Runs over `duration` seconds and maps elapsed time to progress.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds since the start, summed from the frames' steps.
    double elapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    explicit ActionInterval(float duration);
    double elapsed_ = 0;
};

// Happens at once on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

private:
    bool done_ = false;
};

}  // namespace engine
