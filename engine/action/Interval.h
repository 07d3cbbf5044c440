// Interval actions: a wait, and moves, turns, scales, fades and tints over a duration.
//
// Durations are in seconds, positions in design points, angles in degrees (clockwise), opacity
// 0..255. The "by" actions are relative and add up: each step moves the node by the change since
// the last step, so two shakes on one node combine and a position set meanwhile is kept. The
// "to" actions read the node's state when they start and blend from it to the goal.
#pragma once

#include <cstdint>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

// Does nothing for `duration` seconds.
class Wait : public ActionInterval {
public:
    static Wait* create(float duration);
    explicit Wait(float duration) : ActionInterval(duration) {}
    Wait* clone() const override;
};

// Moves the node by `delta` over `duration`.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_;
    float applied_ = 0;  // progress already added to the node
};

// Moves the node from where it is to `position` over `duration`.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start_, end_;
};

// Turns the node by `degrees` (clockwise) over `duration`.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_;
    float applied_ = 0;
};

// Turns the node to `degrees` the short way round (at most half a turn).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, end_, delta_ = 0;
};

// Multiplies the node's scale by `sx`, `sy` over `duration`; the growth is added step by step
// (a factor of the scale at the start), so it combines with other scale changes.
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy(float duration, float sx, float sy) : ActionInterval(duration), factor_(sx, sy) {}
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 factor_;
    Vec2 growth_;  // scale added over the whole action
    float applied_ = 0;
};

// Scales the node to `sx`, `sy` over `duration`.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), end_(sx, sy) {}
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start_, end_;
};

// Fades the node's opacity to `opacity` (clamped to 0..255) over `duration`, rounding to the
// nearest step.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, int opacity);
    FadeTo(float duration, int opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::uint8_t start_ = 255, end_;
};

// Fades to full opacity from the node's current one.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    FadeIn* clone() const override;
};

// Fades to nothing from the node's current opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    FadeOut* clone() const override;
};

// Tints the node's colour to `color` over `duration`.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3 color);
    TintTo(float duration, Color3 color) : ActionInterval(duration), end_(color) {}
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3 start_, end_;
};

}  // namespace engine
