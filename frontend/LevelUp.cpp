// The level-complete popup: its scene file, the entrance with the star rating, and the buttons.
#include "frontend/LevelUp.h"

#include <cstdlib>
#include <string>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "frontend/GamePlaySceneSelection.h"
#include "toolkit/LevelNodes.h"

namespace {

// Builds the level-complete popup over a running level and turns touches on it into scene changes.
// init loads the nodes, keeps the bursts quiet and leaves popupReady false; showLevel then plays
// the entrance and sets popupReady one step later. Until that flag is set, onTouchBegan ignores
// every touch. The home button leads to the level map, while replay and next go through
// runSceneNumber. The buttons are plain nodes, so the popup tests them against the touch point
// itself through hits.
constexpr int kLastLevel = 10;

// Accepts null, because a particle node may be absent from the scene file; startBurst keeps the
// same rule.
void stopBurst(engine::ParticleSystem* burst) {
    if (burst)
        burst->stopSystem();
}

void startBurst(engine::ParticleSystem* burst) {
    if (burst)
        burst->resetSystem();
}

}  // namespace

// The level's menu is hidden here and is not restored by this class, since each of the popup's
// buttons leads to another scene.
bool LevelUp::init(engine::Menu* menu, engine::Node* layer, int level) {
    if (!Animations::init())
        return false;
    levelLayer = layer;
    levelNumber = level;

    popupListener = engine::TouchListener::create();
    popupListener->setSwallowTouches(true);
    popupListener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        popupListener, this);
    // Keeps the listener registered just above from answering until showLevel reaches its second
    // step.
    popupReady = false;

    popupRoot = engine::SceneFile::createNode("levelUpMenu.csb");
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    popupRoot->setPosition(480, 320);
    popupRoot->setAnchorPoint({0.5f, 0.5f});
    popupRoot->setScale(1.0f);
    addChild(popupRoot, 15);
    popupRoot->setGlobalZOrder(10);
    popupTimeline = levelNodes::runTimelineOn(popupRoot, "levelUpMenu.csb");

    popupBg = engine::findChild(popupRoot, "bg");
    popupHomeButton = engine::findChild(popupBg, "home");
    popupNextButton = engine::findChild(popupBg, "next");
    popupReplayButton = engine::findChild(popupBg, "refresh");
    // The picture is chosen by number, so level 7 shows "levelupNumebrs/7.png"; without a
    // "levelNo" sprite the popup is simply built without it.
    if (auto* number = engine::findChildAs<engine::Sprite>(popupBg, "levelNo"))
        number->setTexture("levelupNumebrs/" + std::to_string(level) + ".png");

    starBurst1 = engine::findChildAs<engine::ParticleSystem>(popupBg, "particleStar1");
    starBurst2 = engine::findChildAs<engine::ParticleSystem>(popupBg, "particleStar2");
    starBurst3 = engine::findChildAs<engine::ParticleSystem>(popupBg, "particleStar3");
    // Stopped here so that they stay quiet until showLevel restarts them with resetSystem.
    stopBurst(starBurst1);
    stopBurst(starBurst2);
    stopBurst(starBurst3);
    return true;
}

void LevelUp::showLevel() {
    // Each step waits for the frame after the one before.
    auto nextFrame = [] {
        // The wait is one animation interval, about 0.017 s at 60 frames a second.
        return engine::Wait::create(
            static_cast<float>(engine::Director::instance().animationInterval()));
    };
    // The sequence runs on the popup itself, so the popup must already be in a running scene for
    // the steps to advance.
    runAction(engine::Sequence::create({
        engine::CallFunc::create([this] {
            playEffect("congratulation.mp3");
            levelNodes::playClip(popupTimeline, "enter", false);
        }),
        nextFrame(),
        engine::CallFunc::create([this] {
            // From this step on onTouchBegan answers, so the buttons work while the rating clip
            // and the bursts are still playing.
            popupReady = true;
            // The remainder is 0 or 1, so the rating is 1 or 2: a draw of 8 gives 1 and a draw of
            // 9 gives 2. The same number names the clip, "star1" or "star2", and is read again by
            // the later burst steps.
            starRating = static_cast<int>(lrand48() % 2) + 1;
            levelNodes::playClip(popupTimeline, "star" + std::to_string(starRating), false);
        }),
        nextFrame(),
        engine::CallFunc::create([this] { startBurst(starBurst1); }),
        nextFrame(),
        engine::CallFunc::create([this] {
            if (starRating >= 2)
                startBurst(starBurst2);
        }),
        nextFrame(),
        engine::CallFunc::create([this] {
            if (starRating >= 3)
                startBurst(starBurst3);
        }),
    }));
}

// Hiding is enough to switch the button off as well, because hits rejects an invisible node.
void LevelUp::hideNext() {
    if (popupNextButton)
        popupNextButton->setVisible(false);
}

void LevelUp::runSceneNumber(int n) {
    if (engine::Scene* level = createLevelScene(n))
        runScene(level);
}

// The point must be in the space of the button's parent, the space its bounding box is measured
// in; onTouchBegan converts the touch into popupBg's space for that reason. A null button counts
// as not hit.
bool LevelUp::hits(engine::Node* button, engine::Vec2 point) {
    return button && button->isVisible() && button->boundingBox().containsPoint(point);
}

bool LevelUp::onTouchBegan(engine::Touch* touch) {
    if (!popupReady || !popupBg)
        return false;
    engine::Vec2 p = popupBg->convertToNodeSpace(touch->location());
    playEffect("sounds/selection.mp3");
    engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
    // The buttons are tested in a fixed order and at most one branch runs. Each branch removes the
    // listeners before starting its scene, so no further touch can start a second change.
    if (hits(popupHomeButton, p)) {
        events.removeAllEventListeners();
        runScene(GamePlaySceneSelection::createScene());
    } else if (hits(popupReplayButton, p)) {
        events.removeAllEventListeners();
        runSceneNumber(levelNumber);
    } else if (hits(popupNextButton, p) && levelNumber != kLastLevel) {
        events.removeAllEventListeners();
        runSceneNumber(levelNumber + 1);
    }
    return false;
}
