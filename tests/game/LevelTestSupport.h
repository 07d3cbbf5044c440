// The fixture the level tests share: the level started as the first scene or again with seeded
// dice, taps and drags at its nodes, a driver that plays every armed step frame by frame, and the
// level-up popup it shows.
#pragma once

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/scene/Sprite.h"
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

    // Runs a fresh `Level` in place of the running one; answers its layer, or null.
    Level* restart() {
        engine::Director::instance().replaceScene(Level::createScene());
        frames(1);
        return layerOf<Level>(engine::Director::instance().runningScene());
    }
    // The same with the dice seeded with `seed` first.
    Level* restartWithSeed(long seed) {
        srand48(seed);
        return restart();
    }

    static void tapAt(engine::Node* node) { tap(boxCentre(node)); }
    // Taps `node`, failing the test for a node the level did not find.
    static void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(boxCentre(node));
    }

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

    // For the levels with an item column: picture `number` of its row `row`, and the numbers of
    // the shown pictures of that row.
    engine::Sprite* item(int row, int number) { return level->itemPicker.sprite(row, number); }
    std::vector<int> shownItems(int row) {
        std::vector<int> numbers;
        for (int n = 1; n <= 6; ++n)
            if (item(row, n)->isVisible())
                numbers.push_back(n);
        return numbers;
    }

    LevelUp* findPopup() const {
        for (engine::Node* child : level->children())
            if (auto* popup = dynamic_cast<LevelUp*>(child))
                return popup;
        return nullptr;
    }

    Level* level = nullptr;
};
