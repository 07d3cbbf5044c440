// A stand-in for a level whose scene class has not been registered yet: it shows "level N" and a
// home button back to the level map, so the map and the level-complete popup can start every
// level number from the first day. It goes away level by level as the real scenes register.
#pragma once

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"

namespace engine {
class ImageMenuItem;
class Menu;
}  // namespace engine

class LevelPlaceholder : public loadAd {
public:
    static LevelPlaceholder* create(int level) { return createScreen<LevelPlaceholder>(level); }
    // A plain scene holding the stand-in for `level` (1 to 10).
    static engine::Scene* createScene(int level);

    using loadAd::init;
    bool init(int level);

    // The home button's callback: back to the level map.
    void eventHandler(engine::Ref* sender);

    int levelNumber = 0;
    engine::ImageMenuItem* homeItem = nullptr;
    engine::Menu* placeholderMenu = nullptr;
};

// Whether `number` is one of the story's levels (1 to 10).
bool isLevelNumber(int number);

// A new scene of level `number`: the registered level's own scene, or the stand-in while the
// level is not registered. Null for a number outside 1 to 10.
engine::Scene* createLevelOrPlaceholder(int number);
