// The progress action.
#include "engine/action/Progress.h"

#include "engine/action/PercentageNode.h"
#include "engine/scene/Node.h"

namespace engine {

// Blends linearly between two fixed percentages and hands the result to the target through its
// PercentageNode side, looked up once per start.
ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return makeAutoreleased<ProgressFromTo>(duration, from, to);
}
ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for a null target or one that is no PercentageNode; update then does nothing.
    bar_ = dynamic_cast<PercentageNode*>(target);
}

void ProgressFromTo::stop() {
    bar_ = nullptr;
    ActionInterval::stop();
}

void ProgressFromTo::update(float t) {
    if (bar_)
        bar_->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
