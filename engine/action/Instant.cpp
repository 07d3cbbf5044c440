// Instant actions: call back, show, hide, place, remove self.
#include "engine/action/Instant.h"

#include "engine/scene/Node.h"

namespace engine {

// Each action here does its whole work in update and ignores the progress it is given, so every
// call to update repeats the effect. The node actions do nothing without a target, while CallFunc
// needs none. Clones are built through the same create functions from the stored settings.
CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* action = makeAutoreleased<CallFunc>();
    action->fn_ = std::move(fn);
    return action;
}
CallFunc* CallFunc::clone() const {
    return create(fn_);
}
void CallFunc::update(float) {
    // Calling an empty std::function would throw, so it is tested first.
    if (fn_)
        fn_();
}

Show* Show::create() {
    return makeAutoreleased<Show>();
}
Show* Show::clone() const {
    return create();
}
void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}

Hide* Hide::create() {
    return makeAutoreleased<Hide>();
}
Hide* Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}

Place* Place::create(Vec2 position) {
    auto* action = makeAutoreleased<Place>();
    action->position_ = position;
    return action;
}
Place* Place::clone() const {
    return create(position_);
}
void Place::update(float) {
    if (target_)
        target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create() {
    return makeAutoreleased<RemoveSelf>();
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::update(float) {
    // Nothing follows this call, because the removal stops this very action.
    if (target_)
        target_->removeFromParent(true);
}

}  // namespace engine
