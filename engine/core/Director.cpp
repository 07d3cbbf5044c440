// The frame loop, scene replacement and the fade through black.
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Application.h"
#include "engine/scene/Scene.h"

namespace engine {

// Drives the game frame by frame and hands over from one scene to the next. replaceScene() only
// parks the request in next_; mainLoop() later has applyNextScene() move it to running_, and with
// a fade the old scene stays in outgoing_ until finishFade() lets it go. Event dispatch is off for
// the length of the fade. Callbacks run in the middle of these steps and may ask for another
// scene, so the members are updated before the callbacks that depend on them.
Director& Director::instance() {
    // Never destroyed: nodes released during static destruction would call back into it.
    static Director* director = new Director;
    return *director;
}

Director::Director()
    : eventDispatcher_(std::make_unique<EventDispatcher>()),
      view_(std::make_unique<DisplayView>("engine")) {
    scheduler_.scheduleUpdate(&actionManager_, Scheduler::kSystemPriority,
                              [this](float dt) { actionManager_.update(dt); });
}

Director::~Director() = default;

void Director::setDisplayView(std::unique_ptr<DisplayView> view) {
    if (view)
        view_ = std::move(view);
}

Size Director::visibleSize() const {
    return view_->visibleSize();
}
Vec2 Director::visibleOrigin() const {
    return view_->visibleOrigin();
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene, 0);
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (!scene)
        return;
    if (running_ && running_.get() != scene)
        leave(*running_);
    // Holds a reference, so an autoreleased scene survives the drain until it enters. A second
    // request before the next frame replaces this one, whose scene then never enters.
    next_ = scene;
    nextFade_ = std::max(0.0f, fadeSeconds);
    sceneObservers_.notify(scene);
}

std::size_t Director::addSceneObserver(std::function<void(Scene*)> fn) {
    return sceneObservers_.add(std::move(fn));
}

void Director::removeSceneObserver(std::size_t handle) {
    sceneObservers_.remove(handle);
}

Scene* Director::sceneOnScreen() const {
    if (outgoing_ && fadeElapsed_ < fadeDuration_ / 2)
        return outgoing_.get();
    return running_.get();
}

float Director::fadeOverlay() const {
    if (!outgoing_ || fadeDuration_ <= 0)
        return 0;
    // With a fade of 0.5 s, half is 0.25: the overlay is 0.5 at 0.125 s, 1 at 0.25 s, when the
    // scenes swap, and 0.5 again at 0.375 s.
    double half = fadeDuration_ / 2;
    double t = fadeElapsed_ < half ? fadeElapsed_ / half : 1 - (fadeElapsed_ - half) / half;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

void Director::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

std::size_t Director::addFrameHook(std::function<void()> fn) {
    return hooks_.add(std::move(fn));
}

void Director::removeFrameHook(std::size_t handle) {
    hooks_.remove(handle);
}

void Director::runBackgroundHooks() {
    // In the foreground runPosted() already calls the hooks once per frame.
    if (background_)
        hooks_.notify();
}

void Director::runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers only the swap. A task may therefore call post() without deadlocking, and
        // what it posts runs in the next frame.
        std::lock_guard<std::mutex> lock(postedMutex_);
        tasks.swap(posted_);
    }
    for (auto& task : tasks)
        task();
    hooks_.notify();
}

void Director::enterBackground() {
    if (background_)
        return;
    // Set before the callbacks, so they see the new state and a nested call returns at once.
    background_ = true;
    if (Application* app = Application::instance())
        app->applicationDidEnterBackground();
    lifecycleObservers_.notify(true);
}

void Director::enterForeground() {
    if (!background_)
        return;
    background_ = false;
    if (Application* app = Application::instance())
        app->applicationWillEnterForeground();
    lifecycleObservers_.notify(false);
}

std::size_t Director::addLifecycleObserver(std::function<void(bool)> fn) {
    return lifecycleObservers_.add(std::move(fn));
}

void Director::removeLifecycleObserver(std::size_t handle) {
    lifecycleObservers_.remove(handle);
}

void Director::mainLoop(double dt, bool draw) {
    if (background_)
        return;
    runPosted();
    if (animating_) {
        // What the scene being replaced started after it was asked to go (by the rest of a
        // touch handler, say) ends before it takes a step.
        if (next_ && running_ && running_ != next_)
            leave(*running_);
        scheduler_.update(static_cast<float>(dt));
        if (outgoing_) {
            fadeElapsed_ += dt;
            // Summed frame times can land a rounding error short of the duration; the epsilon
            // saves an extra frame.
            if (fadeElapsed_ + kTimeEpsilon >= fadeDuration_)
                finishFade();
        }
        // Comes after the fade step, so a fade that starts in this frame is first drawn at elapsed
        // 0, with the old scene fully visible.
        if (next_)
            applyNextScene();
        if (drawer_ && draw)
            drawer_->drawFrame(*this);
        totalTime_ += dt;
        ++frames_;
    }
    AutoreleasePool::instance().drain();
}

void Director::applyNextScene() {
    // Emptied before any scene callback runs, so a replacement requested from one of them stays in
    // next_ for the following frame.
    RefPtr<Scene> incoming = std::move(next_);
    float fade = nextFade_;
    next_.reset();
    // A replacement asked for during a fade cuts the fade short.
    if (outgoing_)
        finishFade();
    RefPtr<Scene> old = std::move(running_);
    running_ = incoming;
    // The old scene is still drawn during the first half, so its onExit() waits for finishFade(),
    // as does the new scene's onEnterTransitionDidFinish().
    if (old && fade > 0) {
        outgoing_ = old;
        fadeDuration_ = fade;
        fadeElapsed_ = 0;
        eventDispatcher_->setEnabled(false);
        old->onExitTransitionDidStart();
        // Whatever the old scene started since it was asked to go ends before the new one
        // enters.
        leave(*old);
        incoming->onEnter();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        leave(*old);
    }
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::leave(Scene& scene) {
    RefPtr<Scene> keep(&scene);
    scene.cleanup();
    // This stops loops whichever scene started them, so leave() has to run before the incoming
    // scene's onEnter().
    AudioEngine::instance().stopLoopingEffects();
}

void Director::finishFade() {
    RefPtr<Scene> old = std::move(outgoing_);
    outgoing_.reset();
    fadeDuration_ = fadeElapsed_ = 0;
    eventDispatcher_->setEnabled(true);
    if (old) {
        old->onExit();
        // Plain cleanup() instead of leave(), which would also silence loops the new scene has
        // started since it entered.
        old->cleanup();
    }
    if (running_)
        running_->onEnterTransitionDidFinish();
}

void Director::reset() {
    // A scene still waiting here never entered, so it gets no onExit(). Observers, frame hooks,
    // the drawer and the view outlast the reset.
    next_.reset();
    if (outgoing_) {
        outgoing_->onExit();
        outgoing_->cleanup();
        outgoing_.reset();
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_.reset();
    }
    fadeDuration_ = fadeElapsed_ = 0;
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    AutoreleasePool::instance().drain();
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        posted_.clear();
    }
    animating_ = true;
    background_ = false;
    endRequested_ = false;
    totalTime_ = 0;
    frames_ = 0;
}

}  // namespace engine
