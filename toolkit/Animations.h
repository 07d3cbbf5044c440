// The second link of every screen: looping idle motions, the eye follower, the hit-test rectangle
// of nested nodes, the global scene-touch switch and the one way to change scene.
//
// The helpers act only on the nodes passed to them; the only state behind them is the stored
// key "touchState", which every screen construction sets to true.
#pragma once

#include "ads/loadBanner.h"
#include "engine/base/Geometry.h"

namespace engine {
class Scene;
}

class Animations : public loadBanner {
public:
    // Stores true under "touchState": every new screen accepts touches.
    Animations();
    ~Animations() override;

    // --- The scene-touch switch ------------------------------------------------------------
    // Touch handlers return at once (claiming nothing) while the switch is off.
    void enableSceneTouch();
    void disableSceneTouch();
    // The stored switch; true when the key is absent.
    bool isSceneTouchEnable();

    // --- Changing scene --------------------------------------------------------------------
    // Replaces the running scene by `scene` with a 0.5 s fade through black. Callers remove
    // all event listeners first, so the old screen takes no touch during the fade.
    void runScene(engine::Scene* scene);
    // The same as runScene.
    void runWithInterScene(engine::Scene* scene);

    // --- Geometry --------------------------------------------------------------------------
    // The child's bounding box with its origin carried through the parent's node-to-parent
    // transform; width and height stay as in the child's box. Hit-tests a point given in the
    // parent's parent's space against a node one level deeper.
    static engine::Rect getChildRect(engine::Node* parent, engine::Node* child);
    // The quadrant of `touch` around `eye`: 1 up-right, 2 up-left, 3 down-left, 4 down-right;
    // 0 when the touch is exactly level with the eye or exactly above or below it.
    static int getQuardent(engine::Vec2 eye, engine::Vec2 touch);
    // Moves the pupil `eye` from its rest position `rest` (parent space) toward `touch`
    // (screen space) by at most `range` design points per axis; stops the pupil's actions first.
    // A touch in no quadrant (0) leaves the pupil where it is.
    void iMover(float range, engine::Node* eye, engine::Vec2 rest, engine::Vec2 touch);

    // --- Looping idle motions (each adds one forever action; nothing is stopped first) -------
    // Move by (dx, dy) over t seconds and back, no easing.
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    // The same moves, exponential in-out over the pair.
    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    // Wait t, scale to s1 over t, wait t, scale to s2 over t; bounce in-out over the whole.
    void scaleUpDown(engine::Node* node, float t, float s1, float s2);
    // Scale to b over 0.6 s, then to a over 0.6 s.
    void simpleScale(engine::Node* node, float a, float b);
    // Down 10 points and back up, 0.5 s each, exponential in-out over the pair.
    void verticalExponentialMovementDown(engine::Node* node);
    // Right 10 points and back, 0.5 s each, exponential in-out over the pair.
    void horiZontalExponentialMovement(engine::Node* node);
    // Scale to 1.0 and to 0.8, 0.5 s each, bounce in-out over the pair.
    void ScalingWithBounce(engine::Node* node);
};
