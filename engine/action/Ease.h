// Easings: curves that reshape an action's progress, and the wrappers that apply them.
//
// A wrapper drives the whole wrapped action (typically a sequence) through the curve, so
// `RepeatForever::create(EaseBounceInOut::create(Sequence::create({...})))` eases each pass of
// the sequence as one. Curves map 0 to 0 and 1 to 1; back curves leave [0, 1] on the way.
#pragma once

#include <string_view>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

// The curves, on progress t in [0, 1].
namespace ease {

float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// Back curves pull back by the usual overshoot of 1.70158 (1.525 times that for in-out).
float backIn(float t);
float backOut(float t);
float backInOut(float t);

struct NamedCurve {
    const char* name;  // as scene files write it: "cubicIn", "backOut", ...
    float (*curve)(float);
};
// Every curve above by name, in declaration order.
extern const NamedCurve kNamedCurves[12];
// The curve called `name`, or null when there is none.
float (*curveNamed(std::string_view name))(float);

}  // namespace ease

// Runs an interval action with its progress reshaped by a curve; lasts as long as the action.
class ActionEase : public ActionInterval {
public:
    using Curve = float (*)(float);
    ActionEase(ActionInterval* inner, Curve curve);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* innerAction() const { return inner_.get(); }

protected:
    RefPtr<ActionInterval> inner_;
    Curve curve_;
};

// One wrapper type per curve, e.g. EaseCubicIn::create(MoveTo::create(0.5f, {480, -130})).
template <float (*CurveFn)(float)>
class EaseWith : public ActionEase {
public:
    // Null when `inner` is null (logged).
    static EaseWith* create(ActionInterval* inner);
    explicit EaseWith(ActionInterval* inner) : ActionEase(inner, CurveFn) {}
    EaseWith* clone() const override { return create(inner_->clone()); }
};

namespace detail {
// Logs the refusal of a wrapper around nothing.
void logEaseWithoutAction();
}  // namespace detail

template <float (*CurveFn)(float)>
EaseWith<CurveFn>* EaseWith<CurveFn>::create(ActionInterval* inner) {
    if (!inner) {
        detail::logEaseWithoutAction();
        return nullptr;
    }
    return makeAutoreleased<EaseWith>(inner);
}

using EaseExponentialIn = EaseWith<ease::exponentialIn>;
using EaseExponentialOut = EaseWith<ease::exponentialOut>;
using EaseExponentialInOut = EaseWith<ease::exponentialInOut>;
using EaseCubicIn = EaseWith<ease::cubicIn>;
using EaseCubicOut = EaseWith<ease::cubicOut>;
using EaseCubicInOut = EaseWith<ease::cubicInOut>;
using EaseBounceIn = EaseWith<ease::bounceIn>;
using EaseBounceOut = EaseWith<ease::bounceOut>;
using EaseBounceInOut = EaseWith<ease::bounceInOut>;
using EaseBackIn = EaseWith<ease::backIn>;
using EaseBackOut = EaseWith<ease::backOut>;
using EaseBackInOut = EaseWith<ease::backInOut>;

}  // namespace engine
