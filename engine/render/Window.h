// The desktop window: an SDL window whose mouse and keys become the game's touches and keys.
//
// The left mouse button is the finger (touch id 0, in design points); Escape is the back key and
// Backspace the backspace key; closing the window ends the director. Minimising or hiding it
// sends the app to the background, restoring or showing it brings it back. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/event/EventDispatcher.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class InputRoute;

class Window {
public:
    // Opens a resizable window of `pixels` and gives its size to the director's display view.
    // Null (and a log line) when SDL's video or the window cannot be made.
    static std::unique_ptr<Window> create(const std::string& title, Size pixels);
    ~Window();

    // Whether SDL can open windows on a real display (not its "dummy" or "offscreen" driver).
    static bool hasDisplay();

    SDL_Window* sdlWindow() const { return window_; }
    // The drawing area in pixels.
    Size size() const;

    // Handles every SDL event waiting: touches, keys, resizes and the close button.
    void pumpEvents();
    // Sleeps until an event comes or `milliseconds` pass, then handles every event waiting;
    // answers whether there was one. For the background, where no frame runs.
    bool waitForEvents(int milliseconds);
    // Handles one event (pumpEvents' work for a single event).
    void handleEvent(const SDL_Event& event);
    // A touch of a finger the host follows itself (a web page's own touch events), at `pixel` in
    // the window: it is the game's one finger, like the left mouse button, so a touch that begins
    // while the finger is down is dropped, and so is any other phase while it is up.
    void fingerTouch(TouchPhase phase, Vec2 pixel);

    // While set (not owned), touches and every key go to `route` instead of the dispatcher, so
    // a recorder can pace and note them. Null gives them back to the dispatcher.
    void setInputRoute(InputRoute* route) { route_ = route; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    void updateFrameSize();
    // The finger's touch at `pixel`, to the route if one is set, else to the dispatcher.
    void deliverTouch(TouchPhase phase, Vec2 pixel);

    SDL_Window* window_ = nullptr;
    bool fingerDown_ = false;
    bool settled_ = false;  // the window events of its making have been read
    InputRoute* route_ = nullptr;
};

}  // namespace engine
