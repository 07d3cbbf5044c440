// Menus: a full-screen node that turns taps on its items into callbacks, and the picture item.
//
// A menu asks one swallowing touch listener, registered with its own scene-graph priority when
// it enters a scene. Frame by frame:
//   began      claimed when the menu is shown (it and all its ancestors visible), enabled and
//              running, and the point lies in an enabled, visible item's bounding box; that
//              item is selected (its pressed picture shows).
//   moved      the item under the finger is selected again: moving off unselects, moving back
//              on (or onto another item) selects.
//   ended      the selected item is unselected and, if it is still under the finger, activated.
//   cancelled  the selected item is unselected.
// One touch at a time: a second finger is not claimed while one is tracked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Touch;
class TouchListener;

// Something a menu can hold: a node with a callback.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    bool init() override;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // A disabled item is not touchable and its activate() does nothing; disabling unselects.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The finger is down on the item / has left it.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }

    // Calls the callback with this item as the sender (enabled items only). The callback may
    // remove the item, its menu or the whole scene.
    virtual void activate();

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A menu item showing one picture normally and another while pressed. Its content size is the
// normal picture's; both pictures are centred on it. A missing picture is a content error and
// leaves an empty (zero-sized) picture.
class ImageMenuItem : public MenuItem {
public:
    // `pressedPicture` may be empty: the normal picture then shows while pressed too.
    static ImageMenuItem* create(const std::string& normalPicture,
                                 const std::string& pressedPicture, Callback callback);

    bool init() override;
    bool init(const std::string& normalPicture, const std::string& pressedPicture,
              Callback callback);

    // Swap a picture by file name (the content size follows the normal picture).
    void setNormalImage(const std::string& name);
    void setSelectedImage(const std::string& name);
    // The file names of the pictures, and of the one on screen now.
    const std::string& normalImage() const;
    const std::string& selectedImage() const;
    const std::string& shownImage() const;

    Sprite* normalSprite() const { return normal_; }
    Sprite* selectedSprite() const { return pressed_; }

    void selected() override;
    void unselected() override;

private:
    void layoutPictures();
    void showPictures();

    Sprite* normal_ = nullptr;   // a child
    Sprite* pressed_ = nullptr;  // a child, or null when there is no pressed picture
};

class Menu : public Node {
public:
    // A menu holding `items`, at (0, 0) with anchor (0, 0), as big as the visible area.
    static Menu* create(const std::vector<MenuItem*>& items);
    static Menu* create();
    ~Menu() override;

    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    // A disabled menu claims no touch; disabling unselects a pressed item.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The menu's touch listener (registered while the menu is in a running scene).
    TouchListener* touchListener() const { return listener_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    // Whether the menu may take touches now: enabled, running, it and its ancestors visible.
    bool isTouchable() const;
    // The topmost enabled, visible item whose bounding box holds the touch, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    void unselectCurrent();

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> current_;  // the selected item while a touch is tracked
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace engine
