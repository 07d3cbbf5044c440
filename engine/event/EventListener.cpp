// Listener construction and touch bookkeeping.
#include "engine/event/EventListener.h"

namespace engine {

// Tracks a touch's positions and creates autoreleased listeners; a began sets start and previous
// to the same point, so delta() is zero.
void Touch::set(int id, Vec2 location, bool began) {
    id_ = id;
    if (began) {
        start_ = location;
        previous_ = location;
    } else {
        // Must precede the write to location_: moving from (10, 5) to (13, 5) then gives a delta()
        // of (3, 0).
        previous_ = location_;
    }
    location_ = location;
}

TouchListener* TouchListener::create() {
    return makeAutoreleased<TouchListener>();
}
KeyboardListener* KeyboardListener::create() {
    return makeAutoreleased<KeyboardListener>();
}

AccelerationListener* AccelerationListener::create(
    std::function<void(const Acceleration&)> handler) {
    auto* listener = makeAutoreleased<AccelerationListener>();
    listener->onAcceleration = std::move(handler);
    return listener;
}

ContactListener* ContactListener::create() {
    return makeAutoreleased<ContactListener>();
}

}  // namespace engine
