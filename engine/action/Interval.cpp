// Interval actions: wait, move, rotate, scale, fade and tint.
#include "engine/action/Interval.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The actions turn progress into node properties in two ways. The "to" actions capture the node's
// state in startWithTarget and set an absolute blend on each update, overwriting changes made in
// between. The "by" actions remember in applied_ how much progress the node already has and add
// only the difference. Both kinds depend on startWithTarget running before update, and again for
// each new run.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Opacity and colour channels: clamped, because easings may overshoot, and rounded.
std::uint8_t channel(float a, float b, float t) {
    // Clamping comes before the cast because a larger value would wrap: 200 to 255 at t = 1.1
    // gives 255.5, which is held at 255. Halves round up, so 0 to 255 at t = 0.5 gives 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(lerp(a, b, t), 0.0f, 255.0f)));
}

}  // namespace

Wait* Wait::create(float duration) {
    return makeAutoreleased<Wait>(duration);
}
Wait* Wait::clone() const {
    return create(duration_);
}

// --- Moves -----------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A rerun must count from zero again; with applied_ left at 1, its first update would move the
    // node back by nearly the whole delta.
    applied_ = 0;
}
void MoveBy::update(float t) {
    if (!target_)
        return;
    // With a delta of 100, updates at 0.25 and then 0.6 add 25 and 35. Progress that falls gives a
    // negative step, which takes movement back.
    target_->setPosition(target_->position() + delta_ * (t - applied_));
    applied_ = t;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return makeAutoreleased<MoveTo>(duration, position);
}
MoveTo* MoveTo::clone() const {
    // Only the goal is copied; the clone reads its own starting position when it is started.
    return create(duration_, end_);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target)
        start_ = target->position();
}
void MoveTo::update(float t) {
    if (target_)
        target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

// --- Turns -----------------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float degrees) {
    return makeAutoreleased<RotateBy>(duration, degrees);
}
RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = 0;
}
void RotateBy::update(float t) {
    if (!target_)
        return;
    // The angle is not wrapped here, so turns of more than 360 degrees play in full.
    target_->setRotation(target_->rotation() + delta_ * (t - applied_));
    applied_ = t;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}
RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    start_ = target->rotation();
    // The shortest way: the difference folded into [-180, 180).
    delta_ = std::fmod(end_ - start_, 360.0f);
    // fmod keeps the sign of the difference and leaves it within one turn, so a single correction
    // is enough. From 350 to 10 the difference is -340, which becomes +20; exactly 180 becomes
    // -180.
    if (delta_ >= 180)
        delta_ -= 360;
    else if (delta_ < -180)
        delta_ += 360;
}
void RotateTo::update(float t) {
    // The end is start_ + delta_, which may differ from the requested angle by whole turns: 350 to
    // 10 finishes at 370.
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}

// --- Scales ----------------------------------------------------------------------------------

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return makeAutoreleased<ScaleBy>(duration, sx, sy);
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, factor_.x, factor_.y);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = 0;
    // The growth is fixed from the scale at the start: scale 2 with factor 1.5 gives 1, to end at
    // 3. Later scale changes by others do not alter it.
    if (target)
        growth_ = {target->scaleX() * (factor_.x - 1), target->scaleY() * (factor_.y - 1)};
}
void ScaleBy::update(float t) {
    if (!target_)
        return;
    // Only the progress since the last update is added, as in the other "by" actions.
    float dt = t - applied_;
    target_->setScale(target_->scaleX() + growth_.x * dt, target_->scaleY() + growth_.y * dt);
    applied_ = t;
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(duration, sx, sy);
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, end_.x, end_.y);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target)
        start_ = {target->scaleX(), target->scaleY()};
}
void ScaleTo::update(float t) {
    if (target_)
        target_->setScale(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

// --- Fades and tints -------------------------------------------------------------------------

FadeTo::FadeTo(float duration, int opacity)
    : ActionInterval(duration), end_(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255))) {}
FadeTo* FadeTo::create(float duration, int opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}
FadeTo* FadeTo::clone() const {
    // end_ was clamped by the constructor, so cloning passes on a value already in range.
    return create(duration_, end_);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target)
        start_ = target->opacity();
}
void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(channel(start_, end_, t));
}

FadeIn* FadeIn::create(float duration) {
    return makeAutoreleased<FadeIn>(duration);
}
// Overridden so that the copy is a FadeIn too; the inherited clone would return a plain FadeTo.
FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    return makeAutoreleased<FadeOut>(duration);
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

TintTo* TintTo::create(float duration, Color3 color) {
    return makeAutoreleased<TintTo>(duration, color);
}
TintTo* TintTo::clone() const {
    return create(duration_, end_);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target)
        start_ = target->color();
}
void TintTo::update(float t) {
    // Each channel is blended and rounded on its own, straight from start_, so rounding errors do
    // not build up over the updates.
    if (target_)
        target_->setColor({channel(start_.r, end_.r, t), channel(start_.g, end_.g, t),
                           channel(start_.b, end_.b, t)});
}

}  // namespace engine
