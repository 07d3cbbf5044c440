// Composite actions: a sequence, a spawn (parts together), a repeat N times and a repeat forever.
//
// Composites hand exact times to their parts, so a part that ends mid-frame passes the rest of
// the frame on to the next one and an instant part fires in the frame its time is reached. They
// accept any progress, also backwards and outside [0, 1], as an easing around them may give;
// instant parts fire once per run, the first time their time is passed going forward.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

// Runs its parts one after the other. Null parts are skipped; no parts gives an empty action
// that is done at once.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds) override;

private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        double start = 0, end = 0;  // seconds from the sequence's start
        bool started = false;
        bool done = false;   // advanced to its end (for instants: fired)
        bool moved = false;  // advanced away from its start since it was last rewound
    };
    bool interrupted(unsigned run) const { return run != runs_ || !target_; }
    void startPart(Part& part);

    std::vector<Part> parts_;
    unsigned runs_ = 0;      // bumped by every start, so a restart from inside a part is seen
    bool overshot_ = false;  // the last part was driven past its end
};

// Runs its parts together; it lasts as long as the longest one. Null parts are skipped.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds) override;

private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        bool done = false;  // a part shorter than the spawn that has reached its end
    };
    std::vector<Part> parts_;
    unsigned runs_ = 0;
};

// Runs `action` `times` times; each repetition restarts it, so "to" actions read their start
// again. Moving backwards past the start of the current repetition stops at that start.
class Repeat : public ActionInterval {
public:
    // Null when `action` is null (logged).
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void advanceTo(double seconds) override;

private:
    void restartInner();

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned current_ = 0;  // the repetition the inner action is in
    unsigned runs_ = 0;
};

// Runs `action` again and again until stopped; never done. A part of zero length runs once a
// frame.
class RepeatForever : public Action {
public:
    // Null when `action` is null (logged).
    static RepeatForever* create(FiniteTimeAction* action);
    explicit RepeatForever(FiniteTimeAction* action);
    RepeatForever* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    FiniteTimeAction* innerAction() const { return inner_.get(); }

private:
    RefPtr<FiniteTimeAction> inner_;
    double elapsed_ = 0;  // seconds into the current repetition
    unsigned runs_ = 0;
};

}  // namespace engine
