// Menus and menu items: hit-testing items, the pressed picture, and activation on release.
#include "engine/scene/Menu.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- MenuItem --------------------------------------------------------------------------------

bool MenuItem::init() {
    // Centres the anchor, so an item's position names its middle rather than a corner.
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::setEnabled(bool enabled) {
    if (!enabled && selected_)
        unselected();
    enabled_ = enabled;
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::activate() {
    // Without a callback, or while disabled, a tap that reaches this point has no effect.
    if (!enabled_ || !callback_)
        return;
    // The callback may drop the last reference to this item, or replace its own callback.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;
    callback(this);
}

// --- ImageMenuItem ---------------------------------------------------------------------------

ImageMenuItem* ImageMenuItem::create(const std::string& normalPicture,
                                     const std::string& pressedPicture, Callback callback) {
    return createNode<ImageMenuItem>(normalPicture, pressedPicture, std::move(callback));
}

bool ImageMenuItem::init() {
    return init("", "", nullptr);
}

bool ImageMenuItem::init(const std::string& normalPicture, const std::string& pressedPicture,
                         Callback callback) {
    if (!MenuItem::init())
        return false;
    setCallback(std::move(callback));
    // The sprites are held by plain pointers and kept alive by the child list, so they must stay
    // children of this item. The other methods use normal_ without a null check and therefore rely
    // on init having run.
    normal_ = normalPicture.empty() ? Sprite::createEmpty() : Sprite::create(normalPicture);
    addChild(normal_);
    if (!pressedPicture.empty()) {
        pressed_ = Sprite::create(pressedPicture);
        addChild(pressed_);
    }
    layoutPictures();
    showPictures();
    return true;
}

void ImageMenuItem::setNormalImage(const std::string& name) {
    normal_->setTexture(name);
    // The new picture may differ in size, so the content size, and with it the area that takes
    // touches, is worked out again.
    layoutPictures();
}

void ImageMenuItem::setSelectedImage(const std::string& name) {
    // An item made without a pressed picture gains its sprite here, on first use.
    if (!pressed_) {
        pressed_ = Sprite::create(name);
        addChild(pressed_);
    } else {
        pressed_->setTexture(name);
    }
    layoutPictures();
    // The item may be held down at this moment, so visibility is settled from the current
    // selection.
    showPictures();
}

const std::string& ImageMenuItem::normalImage() const {
    return normal_->pictureName();
}

const std::string& ImageMenuItem::selectedImage() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string none;
    return pressed_ ? pressed_->pictureName() : none;
}

const std::string& ImageMenuItem::shownImage() const {
    return pressed_ && pressed_->isVisible() ? pressed_->pictureName() : normal_->pictureName();
}

void ImageMenuItem::selected() {
    // The base call sets the flag that showPictures reads, so it has to come first.
    MenuItem::selected();
    showPictures();
}

void ImageMenuItem::unselected() {
    MenuItem::unselected();
    showPictures();
}

void ImageMenuItem::layoutPictures() {
    // The normal picture alone decides the size: at 100 by 40 the item becomes 100 by 40 and both
    // pictures are centred at (50, 20). A larger pressed picture spills over the edges without
    // widening the touch area.
    Size size = normal_->contentSize();
    setContentSize(size);
    Vec2 centre{size.width / 2, size.height / 2};
    normal_->setAnchorPoint({0.5f, 0.5f});
    normal_->setPosition(centre);
    if (pressed_) {
        pressed_->setAnchorPoint({0.5f, 0.5f});
        pressed_->setPosition(centre);
    }
}

void ImageMenuItem::showPictures() {
    // When there is a pressed sprite, exactly one of the two is visible; without one, the normal
    // picture stays up.
    bool pressedShows = pressed_ && isSelected();
    normal_->setVisible(!pressedShows);
    if (pressed_)
        pressed_->setVisible(pressedShows);
}

// --- Menu ------------------------------------------------------------------------------------

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    return createNode<Menu>(items);
}

Menu* Menu::create() {
    return createNode<Menu>();
}

Menu::~Menu() {
    // The listener's handlers capture this menu, so it must not stay registered past this point.
    // It is null if init never ran.
    if (listener_)
        Director::instance().eventDispatcher().removeEventListener(listener_.get());
}

bool Menu::init() {
    return init(std::vector<MenuItem*>{});
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setContentSize(Director::instance().visibleSize());
    for (MenuItem* item : items) {
        if (item)
            addChild(item);
    }
    listener_ = TouchListener::create();
    // Once the menu claims a touch, listeners further down the order do not get it.
    listener_->setSwallowTouches(true);
    // The dispatcher unregisters the listener when this menu is cleaned up or destroyed, so
    // `this` is alive whenever these run.
    listener_->onTouchBegan = [this](Touch* touch) { return touchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch) { touchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch) { touchCancelled(touch); };
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        unselectCurrent();
}

void Menu::onEnter() {
    Node::onEnter();
    // Registered on entering rather than on creation, so a menu cleaned up and added again
    // listens again.
    if (!listener_->isRegistered())
        Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
}

void Menu::onExit() {
    // Leaving in mid-touch means no end may arrive; a flag left set would make touchBegan refuse
    // every touch after the menu enters again.
    tracking_ = false;
    unselectCurrent();
    Node::onExit();
}

bool Menu::isTouchable() const {
    if (!enabled_ || !isRunning())
        return false;
    // The visible flag belongs to each node alone, so a hidden ancestor is found only by walking
    // up.
    for (const Node* node = this; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    // Items' bounding boxes are in the menu's own space, so the touch is brought there before
    // comparing.
    Vec2 local = convertToNodeSpace(touch->location());
    const auto& kids = children();
    // Children are sorted in drawing order, so walking backwards meets the topmost item first
    // where items overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->boundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

void Menu::unselectCurrent() {
    if (current_) {
        // The local reference keeps the item alive through unselected(), and current_ is already
        // empty if that call comes back into the menu.
        RefPtr<MenuItem> item = std::move(current_);
        current_.reset();
        item->unselected();
    }
}

bool Menu::touchBegan(Touch* touch) {
    if (tracking_ || !isTouchable())
        return false;
    MenuItem* item = itemForTouch(touch);
    if (!item)
        return false;
    tracking_ = true;
    current_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_)
        return;
    MenuItem* item = isTouchable() ? itemForTouch(touch) : nullptr;
    // Also covers a finger that stays off all items, where both sides are null.
    if (item == current_.get())
        return;
    unselectCurrent();
    if (item) {
        current_ = item;
        item->selected();
    }
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_)
        return;
    // Cleared before the callback runs, so a menu that survives it is ready for a new touch.
    tracking_ = false;
    // The item's callback may remove this menu or replace the scene.
    RefPtr<Menu> keep(this);
    // Copied first because unselectCurrent empties current_. The item is unselected before
    // activation, so its callback sees it released.
    RefPtr<MenuItem> item = current_;
    unselectCurrent();
    // The release point is tested again, since the finger may have left the item without a move
    // being reported. If it had slid off earlier, item is null and nothing is activated.
    if (item && isTouchable() && itemForTouch(touch) == item.get())
        item->activate();
}

void Menu::touchCancelled(Touch*) {
    tracking_ = false;
    unselectCurrent();
}

}  // namespace engine
