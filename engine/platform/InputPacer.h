// Input from a window on its way to the game, paced so that a script can give it back exactly.
//
// A window hands its touches and keys to an InputRoute instead of the dispatcher while one is
// set. The pacer is such a route: it hands the game at most one input event a frame, in the
// order they came, the way a play script delivers them headless (each touch or key followed by
// one frame). Moves waiting in a row become one move, at the latest point; a key's press and
// release reach the game together when it is released, as one stroke. Keys the game has no
// code for are not delivered; they are reported at once (a recorder's own keys).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

// Where a window's input goes instead of the dispatcher.
class InputRoute {
public:
    virtual ~InputRoute() = default;
    // A touch of the one finger, in design points.
    virtual void touch(TouchPhase phase, Vec2 designPoint) = 0;
    // A key pressed or released: the game's key code (0 when it has none) and the window
    // system's own code for it.
    virtual void key(int gameCode, int systemCode, bool pressed) = 0;
};

struct PacedInput {
    enum class Kind { Touch, KeyStroke };
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    Vec2 point;
    int keyCode = 0;
};

class InputPacer : public InputRoute {
public:
    InputPacer();
    ~InputPacer() override;
    InputPacer(const InputPacer&) = delete;
    InputPacer& operator=(const InputPacer&) = delete;

    void touch(TouchPhase phase, Vec2 designPoint) override;
    void key(int gameCode, int systemCode, bool pressed) override;

    // Called with each event just before, and just after, it is handed to the game, with the
    // frame it is handed in.
    std::function<void(const PacedInput& input, std::uint64_t frame)> onDelivering;
    std::function<void(const PacedInput& input, std::uint64_t frame)> onDelivered;
    // Called with the system code of each key the game has no code for, as it is pressed.
    std::function<void(int systemCode)> onOtherKey;

    // Holds input back until `frame` has passed: something else (a reply handed to the game
    // for the next frame) takes that frame.
    void holdInputThrough(std::uint64_t frame);
    // Hands the game the oldest waiting event if this frame is free; the director calls it at
    // the start of every frame once the pacer is attached.
    void deliverDue();
    // Registers deliverDue as a frame hook of the director; detach() takes it out again.
    void attach();
    void detach();

    std::size_t waiting() const { return queue_.size(); }

private:
    std::deque<PacedInput> queue_;
    std::uint64_t firstFreeFrame_ = 0;
    std::size_t hook_ = 0;
};

}  // namespace engine
