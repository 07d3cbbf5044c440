// The easing curves and the wrapper that applies one to an action.
#include "engine/action/Ease.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace ease {

// Each curve is a stateless function from progress to reshaped progress, and the table pairs it
// with a name for curveNamed to find. ActionEase keeps one such function beside the wrapped action
// and takes over that action's duration. Starts and stops are passed on to the inner action as
// they are, while update sends progress through the curve first, so the inner action gets eased
// progress.
const NamedCurve kNamedCurves[12] = {
    {"exponentialIn", exponentialIn},
    {"exponentialOut", exponentialOut},
    {"exponentialInOut", exponentialInOut},
    {"cubicIn", cubicIn},
    {"cubicOut", cubicOut},
    {"cubicInOut", cubicInOut},
    {"bounceIn", bounceIn},
    {"bounceOut", bounceOut},
    {"bounceInOut", bounceInOut},
    {"backIn", backIn},
    {"backOut", backOut},
    {"backInOut", backInOut},
};

// Exact, case-sensitive match; the result must be checked for null before it is called.
float (*curveNamed(std::string_view name))(float) {
    for (const NamedCurve& c : kNamedCurves) {
        if (name == c.name)
            return c.curve;
    }
    return nullptr;
}

float exponentialIn(float t) {
    // Without the guard, t = 0 would give 2^-10, about 0.001, instead of a true 0.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}

float exponentialOut(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}

float exponentialInOut(float t) {
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    t *= 2;
    if (t < 1)
        return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float cubicIn(float t) {
    return t * t * t;
}

float cubicOut(float t) {
    t -= 1;
    return t * t * t + 1;
}

float cubicInOut(float t) {
    t *= 2;
    if (t < 1)
        return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

// Four falling parabolas, each bounce lower: 1, 3/4, 15/16 and 63/64 high at their starts.
float bounceOut(float t) {
    // k is 2.75 squared, so the arcs meet at 1: half an arc's width in the second one is 0.5 /
    // 2.75, which gives 0.25 + 0.75.
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f)
        return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}

float bounceInOut(float t) {
    if (t < 0.5f)
        return 0.5f * bounceIn(2 * t);
    return 0.5f * bounceOut(2 * t - 1) + 0.5f;
}

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
}  // namespace

float backIn(float t) {
    constexpr float s = kBackOvershoot;
    // Negative while t is below s / (s + 1), about 0.63; t = 0.5 gives about -0.088.
    return t * t * ((s + 1) * t - s);
}

float backOut(float t) {
    constexpr float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

float backInOut(float t) {
    constexpr float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1)
        return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

}  // namespace ease

ActionEase::ActionEase(ActionInterval* inner, Curve curve)
    : ActionInterval(inner ? inner->duration() : 0), inner_(inner), curve_(curve) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_ && target_)
        inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The curve's result is not clamped, so the inner action must accept progress outside [0, 1].
    if (inner_ && target_)
        inner_->update(curve_(t));
}

void detail::logEaseWithoutAction() {
    logLine("action: an easing was given no action to ease");
}

}  // namespace engine
