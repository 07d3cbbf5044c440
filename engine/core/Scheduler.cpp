// Per-frame updates and timers.
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/action/Action.h"

namespace engine {

// Runs per-frame callbacks from a priority-sorted list, then timers in scheduling order, once per
// update() call. Unscheduling marks entries as removed, and compact() erases them outside the
// walk, so indexes stay valid while callbacks change the lists. Work added mid-frame waits:
// updates sit in pendingUpdates_, timers join timers_ at once but are skipped while fresh.
void Scheduler::scheduleUpdate(const void* target, int priority, Callback fn) {
    unscheduleUpdate(target);
    Update u{target, priority, std::move(fn)};
    if (updating_) {
        // Inserting now would shift the list being walked; it joins after the frame.
        pendingUpdates_.push_back(std::move(u));
        return;
    }
    insertUpdate(std::move(u));
}

void Scheduler::insertUpdate(Update u) {
    // Keep priority order; equal priorities run in the order they were scheduled.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), u.priority,
                               [](int p, const Update& e) { return p < e.priority; });
    updates_.insert(at, std::move(u));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& u : updates_) {
        if (u.target == target)
            u.removed = true;
    }
    for (auto& u : pendingUpdates_) {
        if (u.target == target)
            u.removed = true;
    }
    if (!updating_)
        compact();
}

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval,
                         unsigned repeat, float delay) {
    unschedule(target, key);
    // With interval 2, repeat 1 and delay 0.5 it fires at 0.5 s and 2.5 s, then ends. With no
    // delay, the first firing comes after one interval.
    Timer t{
        target,    key,   std::move(fn), std::max(0.0f, interval), repeat, std::max(0.0f, delay), 0,
        delay > 0, false, updating_};
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    for (auto& t : timers_) {
        if (t.target == target && t.key == key)
            t.removed = true;
    }
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : timers_) {
        if (t.target == target)
            t.removed = true;
    }
    unscheduleUpdate(target);
    // Forgets the pause too, so a later object at the same address does not start out paused.
    resumeTarget(target);
    if (!updating_)
        compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.removed && t.target == target && t.key == key;
    });
}

void Scheduler::pauseTarget(const void* target) {
    // Pauses do not nest: a target is listed once, and a single resume undoes repeated pauses.
    if (!isTargetPaused(target))
        paused_.push_back(target);
}

void Scheduler::resumeTarget(const void* target) {
    paused_.erase(std::remove(paused_.begin(), paused_.end(), target), paused_.end());
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(paused_.begin(), paused_.end(), target) != paused_.end();
}

void Scheduler::update(float dt) {
    updating_ = true;
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].removed || isTargetPaused(updates_[i].target))
            continue;
        Callback fn = updates_[i].fn;  // the update may unschedule itself
        fn(dt);
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = &timers_[i];
        if (t->removed || t->fresh || isTargetPaused(t->target))
            continue;
        t->elapsed += dt;
        double due = t->delayed ? t->delay : t->interval;
        if (t->elapsed + kTimeEpsilon < due)
            continue;
        // The remainder carries over: interval 0.5 and a step of 0.6 leave 0.1. A long frame still
        // fires a timer once; the rest is caught up one firing per frame.
        t->elapsed -= due;
        // Firing within the tolerance can leave a tiny negative remainder.
        if (t->elapsed < 0)
            t->elapsed = 0;
        t->delayed = false;
        bool last = t->repeat == 0;
        if (!last && t->repeat != kRepeatForever)
            --t->repeat;
        if (last)
            t->removed = true;
        // Timer state is settled before the call, and the callback is copied, because scheduling
        // from inside it can reallocate timers_ and leave t dangling.
        Callback fn = t->fn;
        fn(static_cast<float>(due > 0 ? due : dt));
    }
    updating_ = false;
    for (auto& t : timers_)
        t.fresh = false;
    compact();
    // compact() does not touch pendingUpdates_, so updates unscheduled while waiting are dropped
    // here.
    std::vector<Update> pending;
    pending.swap(pendingUpdates_);
    for (auto& u : pending) {
        if (!u.removed)
            insertUpdate(std::move(u));
    }
}

// Survivors keep their relative order, which the binary search in insertUpdate() relies on.
void Scheduler::compact() {
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.removed; }),
        updates_.end());
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
        timers_.end());
}

}  // namespace engine
