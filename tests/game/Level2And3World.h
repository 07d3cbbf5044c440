// The level 2 and level 3 tests' world: the level world of the frame tests, with the level
// running as the first scene, touches held down and moved, and taps at a node's centre on the
// screen (the layer may be squeezed for the banner).
#pragma once

#include "game/FrameTestSupport.h"

class GroomRingWorld : public LevelWorld {
protected:
    // Makes the level's scene and lets it enter; effects played so far are forgotten.
    template <class Level>
    Level* startLevel() {
        Level* level = start<Level>(Level::createScene());
        forgetEffects();
        return level;
    }

    static void down(engine::Vec2 p) { touch(engine::TouchPhase::Began, p); }
    static void move(engine::Vec2 p) { touch(engine::TouchPhase::Moved, p); }
    static void up(engine::Vec2 p) { touch(engine::TouchPhase::Ended, p); }
    // The centre of `node`'s box on the screen, in design points.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Vec2 middle = boxCentre(node);
        return node->parent() ? node->parent()->convertToWorldSpace(middle) : middle;
    }
    static void tapNode(const engine::Node* node) { tap(centreOf(node)); }
};
