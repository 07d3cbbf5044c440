// The action base classes.
#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

// Holds the target and the clock that concrete actions build on: a step turns elapsed seconds into
// progress for update, and starting again rewinds an interval or rearms an instant.
void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
void Action::update(float) {}

void FiniteTimeAction::advanceTo(double seconds) {
    update(duration_ > 0 ? static_cast<float>(seconds / duration_) : 1.0f);
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(duration, 0.0f);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // The finishing step passes the exact duration, so a 2 s action that reaches 2.02 s still ends
    // on progress 1.
    advanceTo(isDone() ? duration_ : std::max(elapsed_, 0.0));
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace engine
