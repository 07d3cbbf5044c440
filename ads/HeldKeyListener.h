// The back-key listener an overlay keeps for its whole life and registers while it listens:
// made once, registered at a fixed priority, removed and registered again as the overlay
// leaves and comes back.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"

class HeldKeyListener {
public:
    // Registers the listener (made on first use, calling `onReleased` with each released key)
    // unless it is registered already; answers it.
    engine::KeyboardListener* listen(std::function<void(int keyCode)> onReleased, int priority);
    // Takes the listener out of the dispatcher (it is kept for the next listen()).
    void stop();

private:
    engine::RefPtr<engine::KeyboardListener> listener_;
};
