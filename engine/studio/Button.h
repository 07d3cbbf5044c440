// The scene file's button widget: a picture that reports every touch on it to one callback.
//
// The button registers its own swallowing touch listener, with its scene-graph priority, each
// time it enters a running scene. Frame by frame:
//   began      claimed when the button is running, touch-enabled, enabled, shown (it and all
//              its ancestors visible) and the point lies in its box; it turns pressed and the
//              callback gets Began. Otherwise the touch goes on to the next listener.
//   moved      the callback gets Moved; the button looks pressed while the finger is inside.
//   ended      the callback gets Ended when the finger is still inside, else Cancelled.
//   cancelled  the callback gets Cancelled.
// The pressed and disabled pictures are drawn at the normal picture's size; an empty name
// shows the normal picture in that state. The callback may remove the button or its screen.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Touch;
class TouchListener;

enum class TouchEventType { Began, Moved, Ended, Cancelled };

class Button : public Sprite {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // A button with the picture files for its states (found through the search paths). A
    // missing picture is a content error and leaves that state empty.
    static Button* create(const std::string& normalPicture, const std::string& pressedPicture = "",
                          const std::string& disabledPicture = "");
    ~Button() override;

    bool init() override;
    bool init(const std::string& normalPicture, const std::string& pressedPicture,
              const std::string& disabledPicture);

    // Swap a state's picture by file name; the content size follows the normal picture.
    void loadTextureNormal(const std::string& name);
    void loadTexturePressed(const std::string& name);
    void loadTextureDisabled(const std::string& name);
    const std::string& normalPicture() const { return normal_; }
    const std::string& pressedPicture() const { return pressed_; }
    const std::string& disabledPicture() const { return disabled_; }

    // The one callback for touches on the button; a second call replaces the first, an empty
    // function removes it.
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }

    // A disabled button shows its disabled picture and claims no touch.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // A button that is not touch-enabled looks as usual but claims no touch.
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Whether a finger is down on the button now.
    bool isHighlighted() const { return highlighted_; }

    TouchListener* touchListener() const { return listener_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    bool isTouchable() const;
    bool holds(const Touch* touch) const;
    void notify(TouchEventType type);
    void showState();

    std::string normal_, pressed_, disabled_;
    Size normalSize_;
    TouchCallback callback_;
    RefPtr<TouchListener> listener_;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool highlighted_ = false;
};

}  // namespace engine
