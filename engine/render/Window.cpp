// The desktop window and the translation of its SDL events into the game's input.
#include "engine/render/Window.h"

#include <SDL.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/platform/InputPacer.h"

namespace engine {

// SDL counts the users of its video subsystem. A failed window gives its count back here, and a
// successful one keeps it until the destructor.
std::unique_ptr<Window> Window::create(const std::string& title, Size pixels) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logFormat("window: no video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, static_cast<int>(pixels.width),
                                          static_cast<int>(pixels.height), SDL_WINDOW_RESIZABLE);
    if (!window) {
        logFormat("window: cannot open \"%s\": %s", title.c_str(), SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Window> result(new Window(window));
    // The size is read back from the window, since the system may not grant the one asked for.
    result->updateFrameSize();
    return result;
}

// The window goes before the video subsystem it depends on; the quit pairs with the init in
// create.
Window::~Window() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Takes and returns its own count on the video subsystem, so asking neither closes video under an
// open window nor leaves it running afterwards.
bool Window::hasDisplay() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The driver is null when video has none, and its name is compared before the quit below can
    // unload it.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool real = driver && std::strcmp(driver, "dummy") != 0 &&
                std::strcmp(driver, "offscreen") != 0 && SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

Size Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::updateFrameSize() {
    Director::instance().displayView()->setFrameSize(size());
}

void Window::pumpEvents() {
    if (!settled_) {
        // Making the window and its renderer maps it, perhaps more than once, which reports it
        // hidden and shown again: no trip to the background. What counts is how it is now.
        settled_ = true;
        // Pumping first brings the waiting system events into SDL's queue, where the flush can
        // drop them; otherwise they would turn up in the poll loop below.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        // The flush may have dropped a resize, so the size is read again.
        updateFrameSize();
        if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
            Director::instance().enterBackground();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
}

// The wait removes the first event from the queue, so it is handled here before pumpEvents takes
// the rest.
bool Window::waitForEvents(int milliseconds) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, milliseconds))
        return false;
    handleEvent(event);
    pumpEvents();
    return true;
}

// Both the mouse and fingerTouch end up here, so the conversion to design points and the choice of
// receiver happen in one place. The dispatcher gets touch id 0.
void Window::deliverTouch(TouchPhase phase, Vec2 pixel) {
    Vec2 point = Director::instance().displayView()->windowToDesign(pixel);
    if (route_)
        route_->touch(phase, point);
    else
        Director::instance().eventDispatcher().dispatchTouch(phase, 0, point);
}

void Window::fingerTouch(TouchPhase phase, Vec2 pixel) {
    // Began needs the finger up and every other phase needs it down. A second Began (true == true)
    // is dropped, and so is a Moved with no touch under way (false == false).
    if ((phase == TouchPhase::Began) == fingerDown_)
        return;
    // Began and Moved leave the finger down, any other phase lifts it. The state is set before
    // delivery, so a handler that leads back here sees the new one.
    fingerDown_ = phase == TouchPhase::Began || phase == TouchPhase::Moved;
    deliverTouch(phase, pixel);
}

void Window::handleEvent(const SDL_Event& event) {
    Director& director = Director::instance();
    EventDispatcher& dispatcher = director.eventDispatcher();
    auto pixel = [](int x, int y) { return Vec2{static_cast<float>(x), static_cast<float>(y)}; };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // The flag is shared with fingerTouch, so a press during a host touch does not start a
            // second one.
            if (event.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
                fingerDown_ = true;
                deliverTouch(TouchPhase::Began, pixel(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only during a touch; plain hovering is not passed on.
            if (fingerDown_)
                deliverTouch(TouchPhase::Moved, pixel(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was never taken as a touch is ignored, so Ended follows a
            // Began.
            if (event.button.button == SDL_BUTTON_LEFT && fingerDown_) {
                fingerDown_ = false;
                deliverTouch(TouchPhase::Ended, pixel(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat)
                break;  // a held key is one press
            // Keys other than these two get code 0.
            int code = event.key.keysym.sym == SDLK_ESCAPE      ? kKeyBack
                       : event.key.keysym.sym == SDLK_BACKSPACE ? kKeyBackspace
                                                                : 0;
            // The route hears of every key, with SDL's own key symbol beside the code, while the
            // dispatcher hears only of keys with a nonzero code.
            if (route_)
                route_->key(code, event.key.keysym.sym, event.type == SDL_KEYDOWN);
            else if (code)
                dispatcher.dispatchKey(code, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // SDL sends this for resizes made by the program as well as by the user.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateFrameSize();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    director.end();
                    break;
                // A window nobody can see is the app in the background.
                case SDL_WINDOWEVENT_MINIMIZED:
                // Nothing here checks the current state, so a window minimised and then hidden
                // calls enterBackground twice.
                case SDL_WINDOWEVENT_HIDDEN:
                    director.enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    director.enterForeground();
                    break;
                default:
                    break;
            }
            break;
        // App-wide switches come as event types of their own, not as window events, and lead to
        // the same two calls.
        case SDL_APP_DIDENTERBACKGROUND:
            director.enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            director.enterForeground();
            break;
        case SDL_QUIT:
            director.end();
            break;
        default:
            break;
    }
}

}  // namespace engine
