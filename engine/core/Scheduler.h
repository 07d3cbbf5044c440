// The scheduler: per-frame updates and timers, run by the director once a frame.
//
// Order within a frame: system updates (the action manager first), then node updates in
// priority order, then timers in the order they were scheduled. Timers and updates scheduled
// during a frame start with the next one; unscheduling takes effect at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = ~0u;
    // Priority of engine systems that must run before any game code each frame.
    static constexpr int kSystemPriority = -1'000'000;

    // Calls `fn(dt)` each frame; lower priorities run first. `target` identifies the owner.
    void scheduleUpdate(const void* target, int priority, Callback fn);
    void unscheduleUpdate(const void* target);

    // Calls `fn` every `interval` seconds (0: every frame), `repeat` more times after the
    // first, the first time after `delay`. Replaces a timer of the same target and key.
    void schedule(const void* target, const std::string& key, Callback fn, float interval,
                  unsigned repeat, float delay);
    void unschedule(const void* target, const std::string& key);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const void* target, const std::string& key) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs one frame of `dt` seconds.
    void update(float dt);

private:
    struct Update {
        const void* target;
        int priority;
        Callback fn;
        bool removed = false;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback fn;
        double interval;
        unsigned repeat;  // remaining after the next firing
        double delay;
        double elapsed = 0;
        bool delayed;
        bool removed = false;
        bool fresh = false;
    };
    void compact();
    void insertUpdate(Update u);

    std::vector<Update> updates_;
    std::vector<Update> pendingUpdates_;
    std::vector<Timer> timers_;
    std::vector<const void*> paused_;
    bool updating_ = false;
};

}  // namespace engine
