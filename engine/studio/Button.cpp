// The button widget: its pictures per state and its touch listener.
#include "engine/studio/Button.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"

namespace engine {

// Shows one of three pictures according to the enabled and highlighted flags, and turns touches
// into callback events. init() builds the listener, and onEnter() registers it with the
// dispatcher. touchBegan() decides whether the button takes a touch; the later handlers track
// whether the finger is still inside and report the outcome. Changes to a flag or picture name go
// through showState(), which picks the picture and restores the box.
Button* Button::create(const std::string& normalPicture, const std::string& pressedPicture,
                       const std::string& disabledPicture) {
    return createNode<Button>(normalPicture, pressedPicture, disabledPicture);
}

Button::~Button() {
    // The listener is null if init() never got as far as creating it.
    if (listener_)
        Director::instance().eventDispatcher().removeEventListener(listener_.get());
}

bool Button::init() {
    return init("", "", "");
}

bool Button::init(const std::string& normalPicture, const std::string& pressedPicture,
                  const std::string& disabledPicture) {
    if (!Sprite::init())
        return false;
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    // The dispatcher drops the listener when this button is cleaned up or destroyed, so `this`
    // is alive whenever these run.
    listener_->onTouchBegan = [this](Touch* touch) { return touchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch) { touchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch) { touchCancelled(touch); };
    // These names are stored directly because loadTextureNormal() below ends in showState(), which
    // then sees all three at once.
    pressed_ = pressedPicture;
    disabled_ = disabledPicture;
    loadTextureNormal(normalPicture);
    return true;
}

void Button::loadTextureNormal(const std::string& name) {
    normal_ = name;
    Texture* texture = name.empty() ? nullptr : TextureCache::instance().addImage(name);
    // The normal picture alone sets the size of the button; without it the box is zero by zero,
    // whatever the other pictures measure.
    normalSize_ = texture ? texture->size() : Size{};
    showState();
}

void Button::loadTexturePressed(const std::string& name) {
    pressed_ = name;
    showState();
}

void Button::loadTextureDisabled(const std::string& name) {
    disabled_ = name;
    showState();
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Dropping the highlight here keeps a button that is disabled during a press from looking
    // pressed when it is enabled again.
    if (!enabled)
        highlighted_ = false;
    showState();
}

void Button::showState() {
    // The normal picture is the fallback: a disabled or pressed button without a picture for that
    // state keeps showing it.
    const std::string* shown = &normal_;
    if (!enabled_ && !disabled_.empty())
        shown = &disabled_;
    else if (enabled_ && highlighted_ && !pressed_.empty())
        shown = &pressed_;
    if (shown->empty())
        setTexture(static_cast<Texture*>(nullptr));
    else if (*shown != pictureName() || !texture())
        setTexture(*shown);
    // Every state is drawn over the normal picture's box, so the hit area never jumps.
    setContentSize(normalSize_);
}

void Button::onEnter() {
    Sprite::onEnter();
    // Registered on entering rather than on creation, so a button cleaned up and added again
    // listens again.
    if (!listener_->isRegistered())
        Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
}

void Button::onExit() {
    // Cleared on leaving, so a button removed in the middle of a press does not come back
    // highlighted.
    if (highlighted_) {
        highlighted_ = false;
        showState();
    }
    Sprite::onExit();
}

bool Button::isTouchable() const {
    if (!enabled_ || !touchEnabled_ || !isRunning())
        return false;
    // A hidden ancestor hides the button too, so the whole parent chain must be visible.
    for (const Node* node = this; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool Button::holds(const Touch* touch) const {
    // Testing in the button's own space lets one upright box serve however the node is moved,
    // scaled or rotated. Touches exactly on an edge count as inside.
    Vec2 local = convertToNodeSpace(touch->location());
    Size size = contentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

// Handlers call this last, since the button may be destroyed once `keep` is released; no member
// may be used after it returns.
void Button::notify(TouchEventType type) {
    if (!callback_)
        return;
    // The callback may drop the last reference to this button, or replace its own callback.
    RefPtr<Button> keep(this);
    TouchCallback callback = callback_;
    callback(this, type);
}

bool Button::touchBegan(Touch* touch) {
    if (!isTouchable() || !holds(touch))
        return false;
    highlighted_ = true;
    showState();
    notify(TouchEventType::Began);
    return true;
}

void Button::touchMoved(Touch* touch) {
    bool inside = holds(touch);
    // Dragging out removes the highlight and dragging back restores it, unless the button was
    // disabled meanwhile. Moved is reported either way.
    if (inside != highlighted_) {
        highlighted_ = inside && enabled_;
        showState();
    }
    notify(TouchEventType::Moved);
}

void Button::touchEnded(Touch* touch) {
    bool inside = holds(touch);
    highlighted_ = false;
    showState();
    // A release outside the box counts as Cancelled, so a player can back out of a press by
    // sliding away.
    notify(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Button::touchCancelled(Touch*) {
    highlighted_ = false;
    showState();
    notify(TouchEventType::Cancelled);
}

}  // namespace engine
