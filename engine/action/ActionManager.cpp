// Stepping the actions of every node.
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

// Steps actions grouped by the node they run on. elements_ owns the groups and fixes the order of
// the walk, while byTarget_ only points into it for lookup, so both must change together. During
// update an ended or stopped action is just marked as removed, which keeps indexes valid while
// callbacks add and remove actions; compact then erases the marked entries and the groups left
// empty. Outside update the removing methods compact at once.
struct ActionManager::Element {
    RefPtr<Node> target;  // kept alive while it has actions, like the node tree does
    bool paused = false;
    struct Entry {
        RefPtr<Action> action;
        bool removed = false;
        bool fresh = false;  // added during the current update: first step next frame
    };
    std::vector<Entry> entries;
};

namespace {

// Marks first, so a stop() that reaches back into the manager sees the entry gone.
template <class Entry>
void retire(Entry& entry) {
    entry.removed = true;
    entry.action->stop();
}

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Targets may be released here; they must not call back into a half-destroyed manager.
    byTarget_.clear();
    std::vector<std::unique_ptr<Element>> doomed;
    // With elements_ already empty, a call made while the nodes are released finds no group to
    // touch.
    doomed.swap(elements_);
}

ActionManager::Element* ActionManager::elementFor(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    Element* element = elementFor(target);
    if (!element) {
        auto owned = std::make_unique<Element>();
        element = owned.get();
        element->target = target;
        // Taken only when the group is created; for a node that already has one, the group's
        // current state stands.
        element->paused = paused;
        elements_.push_back(std::move(owned));
        byTarget_[target] = element;
    }
    // The entry goes in before the action starts, so a lookup or removal made from startWithTarget
    // can find it. updating_ becomes its fresh flag: an action added in the middle of an update
    // waits for the next one, one added between updates steps in the coming one.
    element->entries.push_back({RefPtr<Action>(action), false, updating_});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    // The caller gives no node, so every group is searched, and only the first live entry holding
    // this action is stopped.
    for (auto& element : elements_) {
        for (auto& entry : element->entries) {
            if (entry.action.get() == action && !entry.removed) {
                retire(entry);
                if (!updating_)
                    compact();
                // Compacting may have erased this entry and its group, so the loops must not go
                // on.
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = elementFor(target);
    if (!element)
        return;
    for (auto& entry : element->entries) {
        if (!entry.removed)
            retire(entry);
    }
    if (!updating_)
        compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = elementFor(target);
    if (!element)
        return;
    for (auto& entry : element->entries) {
        if (!entry.removed && entry.action->tag() == tag) {
            retire(entry);
            break;
        }
    }
    if (!updating_)
        compact();
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    Element* element = elementFor(target);
    if (!element)
        return nullptr;
    for (auto& entry : element->entries) {
        if (!entry.removed && entry.action->tag() == tag)
            return entry.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::runningActionCount(const Node* target) const {
    Element* element = elementFor(target);
    if (!element)
        return 0;
    // Paused actions and those still waiting for their first step count too.
    return static_cast<std::size_t>(std::count_if(element->entries.begin(), element->entries.end(),
                                                  [](const auto& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    // A node without a group has nowhere to keep the flag, so pausing it is not remembered for
    // actions added later.
    if (Element* element = elementFor(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = elementFor(target))
        element->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Index loops: elements and entries may be appended while actions step.
    for (std::size_t e = 0; e < elements_.size(); ++e) {
        // The group stays at this address even if a callback adds a node and elements_
        // reallocates, because the vector holds pointers.
        Element* element = elements_[e].get();
        if (element->paused)
            continue;
        for (std::size_t i = 0; i < element->entries.size(); ++i) {
            if (element->entries[i].removed || element->entries[i].fresh)
                continue;
            RefPtr<Action> action = element->entries[i].action;  // survives its own removal
            action->step(dt);
            // Looked up again after the step, which may have appended to entries and moved them.
            auto& entry = element->entries[i];
            // An entry removed during its own step has already had its stop() call, so it must not
            // get a second one.
            if (!entry.removed && action->isDone()) {
                entry.removed = true;
                action->stop();
            }
            // The step may have paused its own node; the node's remaining actions then wait until
            // it is resumed.
            if (element->paused)
                break;
        }
    }
    updating_ = false;
    // Paused groups are included, so an action added to one during this update can step as soon as
    // the group resumes.
    for (auto& element : elements_) {
        for (auto& entry : element->entries)
            entry.fresh = false;
    }
    compact();
}

void ActionManager::compact() {
    for (auto& element : elements_) {
        auto& entries = element->entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const auto& entry) { return entry.removed; }),
                      entries.end());
    }
    // Dropping an element may release its node, whose destruction may remove actions of other
    // nodes; collect first, release after the containers are consistent.
    std::vector<std::unique_ptr<Element>> emptied;
    for (auto it = elements_.begin(); it != elements_.end();) {
        if ((*it)->entries.empty()) {
            // The map key is read from the group, so it has to be erased before the move below
            // leaves the pointer null.
            byTarget_.erase((*it)->target.get());
            emptied.push_back(std::move(*it));
            it = elements_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
