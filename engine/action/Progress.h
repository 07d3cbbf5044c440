// The progress action: fills a progress bar (any PercentageNode) from one percentage to another.
#pragma once

#include "engine/action/Action.h"

namespace engine {

class PercentageNode;

// Sets the target's percentage from `from` to `to` (0..100) over `duration` seconds. A target
// that shows no percentage is left alone: the action only takes its time.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    ProgressFromTo(float duration, float from, float to)
        : ActionInterval(duration), from_(from), to_(to) {}
    ProgressFromTo* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    float from_, to_;
    PercentageNode* bar_ = nullptr;
};

}  // namespace engine
