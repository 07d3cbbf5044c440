// The stand-in level screen and the one place that picks a level's scene or the stand-in.
#include "frontend/LevelPlaceholder.h"

#include <string>

#include "app/LevelRegistry.h"
#include "engine/core/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "frontend/GamePlaySceneSelection.h"

namespace {

// Supplies a simple screen for a level number and decides whether that number gets a registered
// level or this screen. createLevelOrPlaceholder checks the range first, then asks
// createLevelScene, and falls back to LevelPlaceholder::createScene when that answers null. The
// screen's one control is the home item, whose callback removes the event listeners and returns to
// the level map.
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 10;

}  // namespace

engine::Scene* LevelPlaceholder::createScene(int level) {
    return sceneHolding(engine::Scene::create(), create(level));
}

bool LevelPlaceholder::init(int level) {
    if (!loadAd::init())
        return false;
    levelNumber = level;

    engine::Sprite* background = engine::Sprite::create("levelPlaceholder/bg.png");
    background->setPosition(480, 320);
    addChild(background, 0);

    // The picture name is built from the number, so level 3 loads "levelPlaceholder/level3.png".
    engine::Sprite* title =
        engine::Sprite::create("levelPlaceholder/level" + std::to_string(level) + ".png");
    title->setName("levelTitle");
    title->setPosition(480, 360);
    addChild(title, 1);

    homeItem = engine::ImageMenuItem::create("home.png", "home.png",
                                             [this](engine::Ref* sender) { eventHandler(sender); });
    homeItem->setName("home");
    homeItem->setPosition(480, 170);
    // With the menu at the origin, the item's (480, 170) counts from the layer's own corner.
    placeholderMenu = engine::Menu::create({homeItem});
    placeholderMenu->setPosition(0, 0);
    addChild(placeholderMenu, 2);
    return true;
}

void LevelPlaceholder::eventHandler(engine::Ref* sender) {
    if (sender != homeItem || !isSceneTouchEnable())
        return;
    // Disabled before the scene change starts, so a second press cannot start another one.
    homeItem->setEnabled(false);
    playEffect("sounds/selection.mp3");
    engine::Director::instance().eventDispatcher().removeAllEventListeners();
    runScene(GamePlaySceneSelection::createScene());
}

bool isLevelNumber(int number) {
    return number >= kFirstLevel && number <= kLastLevel;
}

engine::Scene* createLevelOrPlaceholder(int number) {
    if (!isLevelNumber(number))
        return nullptr;
    if (engine::Scene* scene = createLevelScene(number))
        return scene;
    return LevelPlaceholder::createScene(number);
}
