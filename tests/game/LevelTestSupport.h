// The fixture the level tests share: the level started as the first scene or again with seeded
// dice, taps and drags at its nodes, a driver that plays every armed step frame by frame, and the
// level-up popup it shows.
#pragma once

#include <cstdlib>
#include <functional>

#include "frontend/LevelUp.h"
#include "game/FrameTestSupport.h"

template <class Level>
class LevelFixture : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        startLevel();
    }

    // Runs a fresh `Level` as the first scene; levels that roll dice seed them first.
    void startLevel() {
        level = start<Level>(Level::createScene());
        ASSERT_NE(level, nullptr);
    }

    // Seeds the dice with `seed` and runs a fresh `Level` in place of the running one; answers
    // its layer, or null.
    Level* restartWithSeed(long seed) {
        srand48(seed);
        engine::Director::instance().replaceScene(Level::createScene());
        frames(1);
        return layerOf<Level>(engine::Director::instance().runningScene());
    }

    static void tapAt(engine::Node* node) { tap(boxCentre(node)); }

    // Down on `from`, `moves` moves onto the middle of `to`, up there.
    static void drag(engine::Node* from, engine::Node* to, int moves = 1) {
        touch(engine::TouchPhase::Began, boxCentre(from));
        for (int i = 0; i < moves; ++i)
            touch(engine::TouchPhase::Moved, boxCentre(to));
        touch(engine::TouchPhase::Ended, boxCentre(to));
    }

    // Plays every armed step a frame at a time until `done` holds (at most `seconds`).
    void playUntil(const std::function<bool()>& done, double seconds = 200) {
        for (int frame = 0; frame < seconds * 30 && !done(); ++frame) {
            playArmedSteps();
            frames(1);
        }
        ASSERT_TRUE(done()) << "the level did not get there";
    }

    // Takes each step the level has armed this frame, as a player would.
    virtual void playArmedSteps() {}

    LevelUp* findPopup() const {
        for (engine::Node* child : level->children())
            if (auto* popup = dynamic_cast<LevelUp*>(child))
                return popup;
        return nullptr;
    }

    Level* level = nullptr;
};
