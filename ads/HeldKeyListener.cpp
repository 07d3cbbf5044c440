// Registering and removing an overlay's back-key listener.
#include "ads/HeldKeyListener.h"

#include "engine/core/Director.h"

// Creates the listener once and registers it whenever it is out of the dispatcher. Later calls
// ignore their onReleased, and a priority given while it is registered has no effect. stop()
// unregisters it but keeps the object for reuse.
engine::KeyboardListener* HeldKeyListener::listen(std::function<void(int keyCode)> onReleased,
                                                  int priority) {
    if (!listener_) {
        listener_ = engine::KeyboardListener::create();
        listener_->onKeyReleased = std::move(onReleased);
    }
    if (!listener_->isRegistered()) {
        engine::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(
            listener_.get(), priority);
    }
    return listener_.get();
}

void HeldKeyListener::stop() {
    if (listener_ && listener_->isRegistered())
        engine::Director::instance().eventDispatcher().removeEventListener(listener_.get());
}
