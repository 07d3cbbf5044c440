// Pacing a window's input to one event a frame.
#include "engine/platform/InputPacer.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace engine {

// Queues window input and hands the game at most one event per counted director frame. touch() and
// key() fill the queue; deliverDue(), run as a frame hook between attach() and detach(), takes out
// the oldest. firstFreeFrame_ is the earliest frame that may take an event, moved on by each
// delivery and by holdInputThrough().
InputPacer::InputPacer() = default;

InputPacer::~InputPacer() {
    detach();
}

void InputPacer::touch(TouchPhase phase, Vec2 designPoint) {
    // Only the newest entry is merged, so a move never crosses another kind of event: Began, Moved
    // a, Moved b waits as Began, Moved b.
    if (phase == TouchPhase::Moved && !queue_.empty()) {
        PacedInput& last = queue_.back();
        if (last.kind == PacedInput::Kind::Touch && last.phase == TouchPhase::Moved) {
            last.point = designPoint;
            return;
        }
    }
    PacedInput input;
    input.phase = phase;
    input.point = designPoint;
    queue_.push_back(input);
}

void InputPacer::key(int gameCode, int systemCode, bool pressed) {
    if (gameCode == 0) {
        if (pressed && onOtherKey)
            onOtherKey(systemCode);
        return;
    }
    if (pressed)
        return;  // the stroke goes to the game when the key comes up
    PacedInput input;
    input.kind = PacedInput::Kind::KeyStroke;
    input.keyCode = gameCode;
    queue_.push_back(input);
}

void InputPacer::holdInputThrough(std::uint64_t frame) {
    // The later hold wins: with 10 first free, holding through 7 leaves 10, through 12 gives 13.
    firstFreeFrame_ = std::max(firstFreeFrame_, frame + 1);
}

void InputPacer::deliverDue() {
    if (queue_.empty())
        return;
    Director& director = Director::instance();
    std::uint64_t frame = director.frameCount();
    // The frame count stands still while the loop is stopped: one event per counted frame.
    if (frame < firstFreeFrame_)
        return;
    // Taken out, and the frame marked as used, before any callback runs, so one that calls
    // deliverDue() again cannot send this event twice.
    PacedInput input = queue_.front();
    queue_.pop_front();
    firstFreeFrame_ = frame + 1;
    if (onDelivering)
        onDelivering(input, frame);
    EventDispatcher& dispatcher = director.eventDispatcher();
    if (input.kind == PacedInput::Kind::Touch) {
        dispatcher.dispatchTouch(input.phase, 0, input.point);
    } else {
        dispatcher.dispatchKey(input.keyCode, true);
        dispatcher.dispatchKey(input.keyCode, false);
    }
    if (onDelivered)
        onDelivered(input, frame);
}

void InputPacer::attach() {
    if (!hook_)
        hook_ = Director::instance().addFrameHook([this] { deliverDue(); });
}

void InputPacer::detach() {
    if (hook_)
        Director::instance().removeFrameHook(hook_);
    hook_ = 0;
}

}  // namespace engine
