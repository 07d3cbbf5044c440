// The animation helpers, the scene-touch switch and the scene change.
#include "toolkit/Animations.h"

#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"

namespace {

// The design area the eye follower measures against.
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;

constexpr float kSceneFadeSeconds = 0.5f;

// The steps in a row, again and again.
engine::RepeatForever* forever(std::initializer_list<engine::FiniteTimeAction*> steps) {
    return engine::RepeatForever::create(engine::Sequence::create(steps));
}

// The steps in a row with one easing over the whole row, again and again.
template <class Ease>
engine::RepeatForever* easedForever(std::initializer_list<engine::FiniteTimeAction*> steps) {
    return engine::RepeatForever::create(Ease::create(engine::Sequence::create(steps)));
}

// Runs `action` on `node`; a null node is ignored.
void runOn(engine::Node* node, engine::Action* action) {
    if (node)
        node->runAction(action);
}

}  // namespace

Animations::Animations() {
    enableSceneTouch();
}

Animations::~Animations() = default;

void Animations::enableSceneTouch() {
    engine::KeyValueStore::instance().setBool(storedKey::touchState, true);
}

void Animations::disableSceneTouch() {
    engine::KeyValueStore::instance().setBool(storedKey::touchState, false);
}

bool Animations::isSceneTouchEnable() {
    return engine::KeyValueStore::instance().boolForKey(storedKey::touchState, true);
}

void Animations::runScene(engine::Scene* scene) {
    engine::Director::instance().replaceScene(scene, kSceneFadeSeconds);
}

void Animations::runWithInterScene(engine::Scene* scene) {
    runScene(scene);
}

engine::Rect Animations::getChildRect(engine::Node* parent, engine::Node* child) {
    if (!parent || !child)
        return {};
    engine::Rect box = child->boundingBox();
    box.origin = parent->nodeToParentTransform().apply(box.origin);
    return box;
}

int Animations::getQuardent(engine::Vec2 eye, engine::Vec2 touch) {
    if (eye.x < touch.x && eye.y < touch.y)
        return 1;
    if (eye.x > touch.x && eye.y < touch.y)
        return 2;
    if (eye.x > touch.x && eye.y > touch.y)
        return 3;
    if (eye.x < touch.x && eye.y > touch.y)
        return 4;
    return 0;
}

void Animations::iMover(float range, engine::Node* eye, engine::Vec2 rest, engine::Vec2 touch) {
    if (!eye)
        return;
    eye->stopAllActions();
    // The pupil's position taken as a point of its own space, as the screens' art was tuned to.
    engine::Vec2 e = eye->convertToWorldSpace(eye->position());
    engine::logDiagnosticFormat("eye position  = %f,%f", e.x, e.y);
    int quadrant = getQuardent(e, touch);
    if (quadrant != 0) {
        // Always the distances to the right and top edges, whichever side the touch is on. An
        // eye exactly on an edge would divide by zero; that axis stays at rest.
        float toRight = kDesignWidth - e.x;
        float toTop = kDesignHeight - e.y;
        engine::Vec2 moved = rest;
        if (toRight != 0)
            moved.x += range * (touch.x - e.x) / toRight;
        if (toTop != 0)
            moved.y += range * (touch.y - e.y) / toTop;
        eye->setPosition(moved);
    }
    engine::logDiagnosticFormat("%d", quadrant);
}

void Animations::shakeNode(engine::Node* node, float dx, float dy, float t) {
    using engine::MoveBy;
    runOn(node, forever({MoveBy::create(t, {dx, dy}), MoveBy::create(t, {-dx, -dy})}));
}

void Animations::shakeNodeEase(engine::Node* node, float dx, float dy, float t) {
    using engine::MoveBy;
    runOn(node, easedForever<engine::EaseExponentialInOut>(
                    {MoveBy::create(t, {dx, dy}), MoveBy::create(t, {-dx, -dy})}));
}

void Animations::scaleUpDown(engine::Node* node, float t, float s1, float s2) {
    using engine::ScaleTo;
    using engine::Wait;
    runOn(node, easedForever<engine::EaseBounceInOut>({Wait::create(t), ScaleTo::create(t, s1),
                                                       Wait::create(t), ScaleTo::create(t, s2)}));
}

void Animations::simpleScale(engine::Node* node, float a, float b) {
    using engine::ScaleTo;
    runOn(node, forever({ScaleTo::create(0.6f, b), ScaleTo::create(0.6f, a)}));
}

void Animations::verticalExponentialMovementDown(engine::Node* node) {
    using engine::MoveBy;
    runOn(node, easedForever<engine::EaseExponentialInOut>(
                    {MoveBy::create(0.5f, {0, -10}), MoveBy::create(0.5f, {0, 10})}));
}

void Animations::horiZontalExponentialMovement(engine::Node* node) {
    using engine::MoveBy;
    runOn(node, easedForever<engine::EaseExponentialInOut>(
                    {MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})}));
}

void Animations::ScalingWithBounce(engine::Node* node) {
    using engine::ScaleTo;
    runOn(node, easedForever<engine::EaseBounceInOut>(
                    {ScaleTo::create(0.5f, 1.0f), ScaleTo::create(0.5f, 0.8f)}));
}
