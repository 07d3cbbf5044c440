// Placeholder body of the dispatcher; replaced by the full dispatcher.
#include "engine/event/EventDispatcher.h"

namespace engine {

struct EventDispatcher::Impl {
    bool enabled = true;
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}
EventDispatcher::~EventDispatcher() = default;
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener*, Node*) {}
void EventDispatcher::addEventListenerWithFixedPriority(EventListener*, int) {}
void EventDispatcher::removeEventListener(EventListener*) {}
void EventDispatcher::removeEventListenersForTarget(Node*) {}
void EventDispatcher::removeAllEventListeners() {}
void EventDispatcher::pauseEventListenersForTarget(Node*) {}
void EventDispatcher::resumeEventListenersForTarget(Node*) {}
void EventDispatcher::setEnabled(bool enabled) {
    impl_->enabled = enabled;
}
bool EventDispatcher::isEnabled() const {
    return impl_->enabled;
}
void EventDispatcher::dispatchTouch(TouchPhase, int, Vec2) {}
void EventDispatcher::dispatchKey(int, bool) {}
void EventDispatcher::dispatchAcceleration(float, float, float, double) {}

}  // namespace engine
