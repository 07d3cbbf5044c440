// The table of levels: each level registers its number, class name and scene factory once, and
// the level map, the level-complete popup and the next buttons read it from here.
#pragma once

#include <string>

namespace engine {
class Scene;
}

using LevelSceneFactory = engine::Scene* (*)();

struct LevelEntry {
    int number = 0;
    const char* className = "";
    LevelSceneFactory createScene = nullptr;
};

// Registers level `number` (1 to 10); a second registration of a number replaces the first.
bool registerLevel(int number, const char* className, LevelSceneFactory factory);

// The entry of level `number`, or null when no such level is registered.
const LevelEntry* findLevel(int number);

// A new scene of level `number`, or null for a number without a level.
engine::Scene* createLevelScene(int number);

// Registers a level class from its source file:  REGISTER_LEVEL(3, GamePlaySceneRing);
#define REGISTER_LEVEL(number, ClassName)                           \
    namespace {                                                     \
    [[maybe_unused]] const bool registered##ClassName =             \
        registerLevel(number, #ClassName, &ClassName::createScene); \
    }
