// The headless test driver.
#include "engine/platform/HeadlessDriver.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"

namespace engine {

// Stands in for a user and a clock: a touch or key stroke goes to the director's event dispatcher,
// and one frame runs before the call returns, so its results can be read at once. Frames run
// through the installed runner or, without one, through the director's main loop with a fixed
// step. An audio observer, held for the driver's lifetime, gathers the paths that wasPlayed()
// searches.
HeadlessDriver::HeadlessDriver() {
    audioObserver_ = AudioEngine::instance().addObserver([this](const AudioEvent& e) {
        if (e.kind == AudioEventKind::effect && e.id != 0)
            effects_.push_back(e.path);
    });
}

HeadlessDriver::~HeadlessDriver() {
    // The observer captures `this`, so it must be gone before the driver is.
    AudioEngine::instance().removeObserver(audioObserver_);
}

void HeadlessDriver::frame() {
    if (runFrame_) {
        runFrame_();
    } else {
        Director& director = Director::instance();
        director.mainLoop(director.animationInterval());
    }
}

void HeadlessDriver::frames(int count) {
    // Asked before every frame, so an end requested in one frame stops the rest.
    for (int i = 0; i < count && !Director::instance().isEndRequested(); ++i)
        frame();
}

void HeadlessDriver::advance(double seconds) {
    // At 60 frames a second, 0.11 s is 6.6 intervals and runs 7 frames.
    frames(static_cast<int>(std::lround(seconds / Director::instance().animationInterval())));
}

void HeadlessDriver::touchDown(Vec2 point) {
    Director::instance().eventDispatcher().dispatchTouch(TouchPhase::Began, 0, point);
    frame();
}

void HeadlessDriver::touchMove(Vec2 point) {
    Director::instance().eventDispatcher().dispatchTouch(TouchPhase::Moved, 0, point);
    frame();
}

void HeadlessDriver::touchUp(Vec2 point) {
    Director::instance().eventDispatcher().dispatchTouch(TouchPhase::Ended, 0, point);
    frame();
}

void HeadlessDriver::tap(Vec2 point) {
    touchDown(point);
    touchUp(point);
}

void HeadlessDriver::drag(Vec2 from, Vec2 to, int moves) {
    touchDown(from);
    // From x 0 to 100 in 4 moves the points are 25, 50, 75 and 100; with no moves the loop and its
    // division are skipped.
    for (int i = 1; i <= moves; ++i)
        touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
    touchUp(to);
}

void HeadlessDriver::pressKey(int keyCode) {
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    // No frame runs between the press and the release.
    dispatcher.dispatchKey(keyCode, true);
    dispatcher.dispatchKey(keyCode, false);
    frame();
}

Node* HeadlessDriver::findNode(const std::string& name) {
    Scene* scene = Director::instance().runningScene();
    if (!scene)
        return nullptr;
    // The search starts with the scene's children, so the scene itself is not a match.
    std::deque<Node*> queue(scene->children().begin(), scene->children().end());
    while (!queue.empty()) {
        Node* node = queue.front();
        queue.pop_front();
        if (node->name() == name)
            return node;
        for (Node* child : node->children())
            queue.push_back(child);
    }
    return nullptr;
}

Vec2 HeadlessDriver::centreOf(const Node* node) {
    Size size = node->contentSize();
    return node->nodeToWorldTransform().apply(Rect{0, 0, size.width, size.height}).center();
}

bool HeadlessDriver::isShown(const Node* node) {
    for (; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool HeadlessDriver::wasPlayed(const std::string& name) const {
    return std::find(effects_.begin(), effects_.end(), name) != effects_.end();
}

Value HeadlessDriver::stored(const std::string& key) {
    return KeyValueStore::instance().valueForKey(key);
}

}  // namespace engine
