// The director: owns the running scene and runs the frame loop.
//
// One frame, in order: tasks posted from other threads and frame hooks; then, unless the loop
// is stopped, the scheduler (actions first, then updates and timers), the fade, a pending scene
// change, drawing, and the autorelease pool. Game time advances only in frames that ran.
//
// In the background (the app minimised or hidden) not even that frame runs: posted tasks wait,
// so whatever finished meanwhile (a capture written, a reply from another thread) reaches the
// game in the first frame after the app comes back. The host keeps the frame hooks going with
// runBackgroundHooks(), so that transfers go on; they too hold their answers until then.
//
// Everything here is main-thread only except post(), which any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/base/ObserverList.h"
#include "engine/base/Ref.h"
#include "engine/core/DisplayView.h"
#include "engine/core/Scheduler.h"
#include "engine/event/EventDispatcher.h"

namespace engine {

class Scene;
class Director;

// Draws frames; the renderer implements it. Called once per frame that ran.
class FrameDrawer {
public:
    virtual ~FrameDrawer() = default;
    virtual void drawFrame(Director& director) = 0;
};

class Director {
public:
    static Director& instance();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }
    EventDispatcher& eventDispatcher() { return *eventDispatcher_; }

    // The display view; created on demand with the given name.
    DisplayView* displayView() { return view_.get(); }
    void setDisplayView(std::unique_ptr<DisplayView> view);
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    Size winSize() const { return visibleSize(); }

    // Seconds between frames (1/30 for the game).
    double animationInterval() const { return interval_; }
    void setAnimationInterval(double seconds);

    // The first scene; it enters at the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the next frame; with a fade, the old scene fades to black
    // over half of `fadeSeconds` and the new one fades in over the other half. The scene being
    // replaced is left at once: its whole tree stops its actions, timers and listeners, and
    // the looping effects still sounding stop, so nothing it started reaches the next screen.
    // It stays on screen, frozen, for the first half of the fade.
    void replaceScene(Scene* scene, float fadeSeconds = 0);
    // The scene that is running (during a fade, the incoming one).
    Scene* runningScene() const { return running_.get(); }
    // The scene the director is heading for: a requested replacement, else the running scene.
    Scene* targetScene() const { return next_ ? next_.get() : running_.get(); }
    bool isInTransition() const { return static_cast<bool>(outgoing_); }
    // During a fade: the scene to draw now (old, then new) and the black overlay's opacity 0..1.
    Scene* sceneOnScreen() const;
    float fadeOverlay() const;

    // Stopping the loop freezes actions, timers and game time until it is started again.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // The app went to the background / is coming back. Each tells the application object (which
    // stops or restarts the frame loop) and the lifecycle observers; a second background in the
    // background, or a foreground in the foreground, changes nothing.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }
    // Called with true on entering the background and false on coming back; returns a handle.
    std::size_t addLifecycleObserver(std::function<void(bool background)> fn);
    void removeLifecycleObserver(std::size_t handle);

    // Runs one frame of `dt` seconds. Without `draw` the frame runs but nothing is drawn: a host
    // catching up on several frames at once draws only the last of them.
    void mainLoop(double dt, bool draw = true);
    // Game time and frames since start.
    double totalTime() const { return totalTime_; }
    std::uint64_t frameCount() const { return frames_; }

    void setFrameDrawer(FrameDrawer* drawer) { drawer_ = drawer; }
    FrameDrawer* frameDrawer() const { return drawer_; }

    // Runs `fn` on the main thread at the start of the next frame (also while stopped).
    // Safe from any thread.
    void post(std::function<void()> fn);
    // Called whenever a scene is asked to run (runWithScene / replaceScene), with that scene.
    std::size_t addSceneObserver(std::function<void(Scene*)> fn);
    void removeSceneObserver(std::size_t handle);

    // Called at the start of every frame (also while stopped), and by runBackgroundHooks in the
    // background, where a hook must not call into the game; returns a handle.
    std::size_t addFrameHook(std::function<void()> fn);
    void removeFrameHook(std::size_t handle);
    // In the background, where no frame runs: lets the frame hooks move their work on.
    void runBackgroundHooks();

    // Whether the caller runs on the main thread (the one that made the director).
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Asks the host to end the process after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }

    // Ends the running scenes and releases everything; the director can then start afresh
    // (tests use this between cases).
    void reset();

private:
    Director();
    ~Director();
    void applyNextScene();
    void leave(Scene& scene);
    void finishFade();
    void runPosted();

    Scheduler scheduler_;
    ActionManager actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<DisplayView> view_;
    double interval_ = 1.0 / 60;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    float nextFade_ = 0;
    RefPtr<Scene> outgoing_;  // the old scene while fading
    double fadeDuration_ = 0;
    double fadeElapsed_ = 0;
    bool animating_ = true;
    bool background_ = false;
    bool endRequested_ = false;
    double totalTime_ = 0;
    std::uint64_t frames_ = 0;
    FrameDrawer* drawer_ = nullptr;

    std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    ObserverList<> hooks_;
    ObserverList<Scene*> sceneObservers_;
    ObserverList<bool> lifecycleObservers_;
};

}  // namespace engine
