// Composite actions: sequence, spawn, repeat and repeat forever.
//
// Every composite remembers a run number and checks it, with its target, after each part it
// drives: a part's callback may stop the composite (its target is then cleared) or even start
// it again, and the old pass must then go no further.
#include "engine/action/Composite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* action : actions) {
        if (action)
            kept.push_back(action);
    }
    return kept;
}

template <class Parts>
std::vector<FiniteTimeAction*> clonedParts(const Parts& parts) {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& part : parts)
        copies.push_back(part.action->clone());
    return copies;
}

// A duration stored as float may fall a little short of the exact sum of its parts; a time
// within kTimeEpsilon of it is the exact end.
double snapToEnd(double time, float duration, double exactEnd) {
    if (time < exactEnd && time + kTimeEpsilon >= duration)
        return exactEnd;
    return time;
}

}  // namespace

// --- Sequence --------------------------------------------------------------------------------

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0) {
    double at = 0;
    for (FiniteTimeAction* action : withoutNulls(actions)) {
        Part part;
        part.action = action;
        part.start = at;
        at += action->duration();
        part.end = at;
        parts_.push_back(std::move(part));
    }
    duration_ = static_cast<float>(at);
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(actions);
}
Sequence* Sequence::clone() const {
    return create(clonedParts(parts_));
}

void Sequence::startWithTarget(Node* target) {
    for (Part& part : parts_) {
        if (part.started)
            part.action->stop();
        part.started = part.done = part.moved = false;
    }
    ActionInterval::startWithTarget(target);
    ++runs_;
    overshot_ = false;
}

void Sequence::stop() {
    for (Part& part : parts_) {
        if (part.started) {
            part.started = false;
            part.action->stop();
        }
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!parts_.empty())
        advanceTo(static_cast<double>(t) * parts_.back().end);
}

void Sequence::startPart(Part& part) {
    if (!part.started) {
        part.started = true;
        part.action->startWithTarget(target_);
    }
}

void Sequence::advanceTo(double time) {
    if (parts_.empty() || !target_)
        return;
    const unsigned run = runs_;
    const std::size_t count = parts_.size();
    const double total = parts_.back().end;
    time = snapToEnd(time, duration_, total);

    // The first part whose end is not reached; parts of no length are reached at their start.
    std::size_t now = 0;
    while (now < count && time + kTimeEpsilon >= parts_[now].end)
        ++now;

    // Going back: the parts after the current one return to their starts, latest first.
    // Instants that fired stay fired.
    for (std::size_t i = count; i > now + 1; --i) {
        Part& part = parts_[i - 1];
        if (!part.moved)
            continue;
        part.moved = part.done = false;
        if (i == count)
            overshot_ = false;
        part.action->advanceTo(0);
        if (interrupted(run))
            return;
    }

    // Going forward: every part before the current one ends, in order, within this frame.
    for (std::size_t i = 0; i < now; ++i) {
        Part& part = parts_[i];
        if (part.done)
            continue;
        startPart(part);
        part.done = true;
        part.moved = part.end > part.start;
        part.action->advanceTo(part.end - part.start);
        if (interrupted(run))
            return;
    }

    if (now < count) {
        Part& part = parts_[now];
        overshot_ = false;
        if (part.end <= part.start)
            return;  // before a leading instant (an easing undershooting the start)
        startPart(part);
        double local = time - part.start;
        if (now > 0)
            local = std::max(local, 0.0);
        part.moved = true;
        part.done = false;
        part.action->advanceTo(local);
        return;
    }

    // Past the end: an easing's overshoot drives the last part beyond its end, then back.
    Part& last = parts_.back();
    if (last.end <= last.start)
        return;
    if (time > total + kTimeEpsilon) {
        overshot_ = true;
        last.action->advanceTo(time - last.start);
    } else if (overshot_) {
        overshot_ = false;
        last.action->advanceTo(last.end - last.start);
    }
}

// --- Spawn -----------------------------------------------------------------------------------

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0) {
    for (FiniteTimeAction* action : withoutNulls(actions)) {
        parts_.push_back({action, false});
        duration_ = std::max(duration_, action->duration());
    }
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Spawn>(actions);
}
Spawn* Spawn::clone() const {
    return create(clonedParts(parts_));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++runs_;
    for (Part& part : parts_) {
        part.done = false;
        part.action->startWithTarget(target);
    }
}

void Spawn::stop() {
    if (target_) {
        for (Part& part : parts_)
            part.action->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    advanceTo(static_cast<double>(t) * duration_);
}

void Spawn::advanceTo(double time) {
    if (!target_)
        return;
    const unsigned run = runs_;
    for (Part& part : parts_) {
        const double length = part.action->duration();
        if (length + kTimeEpsilon >= duration_ && length > 0) {
            // The longest parts follow the spawn's time, easing overshoots included.
            part.action->advanceTo(time);
        } else if (time + kTimeEpsilon >= length) {
            // A shorter part ends once and is then left alone, so it does not fight other
            // changes to the node for the rest of the spawn.
            if (part.done)
                continue;
            part.done = true;
            part.action->advanceTo(length);
        } else {
            if (length <= 0)
                continue;  // an instant, before the start
            part.done = false;
            part.action->advanceTo(time);
        }
        if (run != runs_ || !target_)
            return;
    }
}

// --- Repeat ----------------------------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action ? action->duration() * static_cast<float>(times) : 0),
      inner_(action),
      times_(action ? times : 0) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logLine("action: Repeat::create was given no action to repeat");
        return nullptr;
    }
    return makeAutoreleased<Repeat>(action, times);
}
Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++runs_;
    current_ = 0;
    if (inner_ && times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_ && target_)
        inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (inner_)
        advanceTo(static_cast<double>(t) * inner_->duration() * times_);
}

void Repeat::restartInner() {
    inner_->stop();
    inner_->startWithTarget(target_);
}

void Repeat::advanceTo(double time) {
    if (!inner_ || times_ == 0 || !target_)
        return;
    const unsigned run = runs_;
    const double length = inner_->duration();
    const unsigned last = times_ - 1;

    if (length <= kTimeEpsilon) {
        // Repetitions of no length all happen as soon as the start is reached.
        while (current_ < times_ && time + kTimeEpsilon >= 0) {
            if (current_ > 0)
                restartInner();
            inner_->advanceTo(length);
            if (run != runs_ || !target_)
                return;
            ++current_;
        }
        return;
    }

    const double total = length * times_;
    time = snapToEnd(time, duration_, total);
    const double reached = std::floor((time + kTimeEpsilon) / length);
    const unsigned repetition = reached <= 0      ? 0
                                : reached >= last ? last
                                                  : static_cast<unsigned>(reached);

    // Each repetition passed ends, then the next one starts afresh, all within this frame.
    while (current_ < repetition) {
        inner_->advanceTo(length);
        if (run != runs_ || !target_)
            return;
        ++current_;
        restartInner();
    }

    double local = time - current_ * length;
    if (current_ > 0)
        local = std::max(local, 0.0);
    if (current_ == last && time + kTimeEpsilon >= total)
        local = std::max(local, length);
    inner_->advanceTo(local);
}

// --- RepeatForever ---------------------------------------------------------------------------

RepeatForever::RepeatForever(FiniteTimeAction* action) : inner_(action) {}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        logLine("action: RepeatForever::create was given no action to repeat");
        return nullptr;
    }
    return makeAutoreleased<RepeatForever>(action);
}
RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    ++runs_;
    elapsed_ = 0;
    if (inner_)
        inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_ && target_)
        inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_)
        return;
    const unsigned run = runs_;
    const double length = inner_->duration();
    if (length <= kTimeEpsilon) {
        // Nothing to spread over time: one repetition a frame.
        inner_->advanceTo(length);
        if (run == runs_ && target_) {
            inner_->stop();
            inner_->startWithTarget(target_);
        }
        return;
    }
    elapsed_ += dt;
    while (elapsed_ + kTimeEpsilon >= length) {
        inner_->advanceTo(length);
        if (run != runs_ || !target_)
            return;
        elapsed_ -= length;
        inner_->stop();
        inner_->startWithTarget(target_);
    }
    inner_->advanceTo(std::max(elapsed_, 0.0));
}

}  // namespace engine
