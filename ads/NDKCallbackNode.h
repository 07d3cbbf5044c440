// One registered reply handler of the message bridge: which reply it answers, its group, and the
// screen it runs on.
//
// The target is held weakly, so a reply that arrives after its screen has gone finds an empty
// target and does nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Value.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Node.h"

// Called with the target and the reply's parameters (null when the reply had none).
using NDKSelector = std::function<void(engine::Node* target, const engine::Value* data)>;

class NDKCallbackNode {
public:
    NDKCallbackNode(std::string group, std::string name, NDKSelector selector, engine::Node* target)
        : selector_(std::move(selector)),
          name_(std::move(name)),
          group_(std::move(group)),
          target_(target) {}

    NDKSelector getSelector() const { return selector_; }
    std::string getName() const { return name_; }
    std::string getGroup() const { return group_; }
    // The target, or null once it has been destroyed.
    engine::Node* getTarget() const { return target_.get(); }

private:
    NDKSelector selector_;
    std::string name_;
    std::string group_;
    engine::WeakRef<engine::Node> target_;
};
