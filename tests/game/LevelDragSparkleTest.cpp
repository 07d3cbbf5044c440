// Levels 8 to 10: a touch that takes something to drag starts no finger sparkle, while any other
// touch still does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/LevelRegistry.h"
#include "engine/scene/ParticleSystem.h"
#include "game/FrameTestSupport.h"
#include "levels/GamePlayScenePlanting.h"
#include "levels/GamePlaySceneTravelling.h"
#include "levels/GamePlaySceneWedding.h"

namespace {

struct DragStep {
    const char* name;
    int level;
    // Arms the step on the level's layer and answers the node the finger goes down on.
    std::function<engine::Node*(LevelScene*)> arm;
};

template <class Level>
Level* as(LevelScene* scene) {
    return dynamic_cast<Level*>(scene);
}

const DragStep kDragSteps[] = {
    {"vase", 8,
     [](LevelScene* s) {
         auto* level = as<GamePlaySceneWedding>(s);
         level->vaseEnabled = true;
         return level->decorationButtons[0];
     }},
    {"balloons", 8,
     [](LevelScene* s) {
         auto* level = as<GamePlaySceneWedding>(s);
         level->balloonsEnabled = true;
         return level->decorationButtons[1];
     }},
    {"cracker", 8,
     [](LevelScene* s) {
         auto* level = as<GamePlaySceneWedding>(s);
         level->crackerEnabled = true;
         return level->crackerArea;
     }},
    {"seed bag", 9,
     [](LevelScene* s) {
         auto* level = as<GamePlayScenePlanting>(s);
         level->seedEnabled[0] = true;
         // The bag comes in with its clip later in the level; here it is put up at once.
         level->seedBags[0]->setScale(1);
         level->seedBags[0]->setVisible(true);
         return level->seedBags[0];
     }},
    {"ribbon", 9,
     [](LevelScene* s) {
         auto* level = as<GamePlayScenePlanting>(s);
         level->ribbonEnabled = true;
         return level->decorationButtons[1];
     }},
    {"tag", 9,
     [](LevelScene* s) {
         auto* level = as<GamePlayScenePlanting>(s);
         level->tagEnabled = true;
         return level->decorationButtons[2];
     }},
    {"towel", 10,
     [](LevelScene* s) {
         auto* level = as<GamePlaySceneTravelling>(s);
         level->towelEnabled = true;
         return level->stepButtons[0];
     }},
};

class LevelDragSparkle : public LevelWorld {};

}  // namespace

TEST_F(LevelDragSparkle, TakingSomethingToDragStartsNoSparkleButOtherTouchesDo) {
    for (const DragStep& step : kDragSteps) {
        SCOPED_TRACE(step.name);
        auto* level = start<LevelScene>(createLevelScene(step.level));
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->touchSparkle, nullptr);
        advance(0.2);

        // A touch on nothing in particular: the sparkle starts where the finger is.
        touch(engine::TouchPhase::Began, {300, 300});
        EXPECT_TRUE(level->touchSparkle->isActive());
        touch(engine::TouchPhase::Ended, {300, 300});
        EXPECT_FALSE(level->touchSparkle->isActive());

        engine::Node* held = step.arm(level);
        ASSERT_NE(held, nullptr);
        engine::Vec2 at = boxCentre(held);
        touch(engine::TouchPhase::Began, at);
        EXPECT_FALSE(level->touchSparkle->isActive()) << "a drag took the touch";
        touch(engine::TouchPhase::Moved, {at.x + 5, at.y + 5});
        EXPECT_FALSE(level->touchSparkle->isActive());
        touch(engine::TouchPhase::Ended, {at.x + 5, at.y + 5});
        engine::Director::instance().reset();
    }
}
