// The level map: building it, its entrance, the level buttons and the way home.
#include "frontend/GamePlaySceneSelection.h"

#include <string>

#include "ads/exitMenu.h"
#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Button.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "frontend/MainMenu.h"
#include "toolkit/LevelNodes.h"

namespace {

// The map looks for "Button_1" to "Button_11"; the file may hold any of them.
constexpr int kLevelButtonsLookedFor = 11;

// Index i here matches treeNodes[i] and treeTimelines[i]. init() loops over treeNodes.size(), so
// this list needs at least as many names as that array has slots.
constexpr const char* kTreeNames[] = {"tree1", "tree2", "tree3"};

}  // namespace

bool GamePlaySceneSelection::init() {
    if (!loadAd::init())
        return false;
    engine::TextureCache::instance().releaseUnused();

    // The map's own listener takes a touch only so that nothing behind the map gets it.
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Answering false lets the touch go on to the next listener, which happens while scene touch
    // is off or once a level has been chosen.
    listener->onTouchBegan = [this](engine::Touch*) {
        return isSceneTouchEnable() && !levelStarting;
    };
    engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
    chosenLevel = 0;
    levelStarting = false;

    homeItem = engine::ImageMenuItem::create("home.png", "home.png",
                                             [this](engine::Ref* sender) { eventHandler(sender); });
    homeItem->setName("home");
    homeItem->setPosition(910, 150);
    addSoundButton(910, 60, this);
    mapMenu = engine::Menu::create({homeItem});
    mapMenu->setPosition(0, 0);
    addChild(mapMenu, 100);

    mapRoot = engine::SceneFile::createNode("SelectionScene.csb");
    mapRoot->setPosition(480, 320);
    mapRoot->setAnchorPoint({0.5f, 0.5f});
    addChild(mapRoot, 1);
    // The timeline must already run on mapRoot for the goto to show frame 0 at once. It then holds
    // there until onEnterTransitionDidFinish() plays "anim1".
    mapTimeline = levelNodes::runTimelineOn(mapRoot, "SelectionScene.csb");
    mapTimeline->gotoFrameAndPause(0);

    // Fills the two members passed by reference: the named child of the map and a timeline of the
    // child's own file, parked at frame 0. A missing name is reported by findChild and leaves the
    // node null; a null timeline is not parked.
    auto holdChild = [this](const char* name, const char* file, engine::Node*& node,
                            engine::Timeline*& timeline) {
        node = engine::findChild(mapRoot, name);
        timeline = levelNodes::runTimelineOn(node, file);
        if (timeline)
            timeline->gotoFrameAndPause(0);
    };
    for (std::size_t i = 0; i < treeNodes.size(); ++i)
        holdChild(kTreeNames[i], "tree.csb", treeNodes[i], treeTimelines[i]);
    holdChild("wave", "wave.csb", waveNode, waveTimeline);
    holdChild("butterFlySmall", "butterFlySmall.csb", smallButterfly, smallButterflyTimeline);
    holdChild("butterFlyBig", "butterFlyBig.csb", bigButterfly, bigButterflyTimeline);

    selectSparkle = engine::ParticleSystem::create("particles/selectiontouch.plist");
    addChild(selectSparkle, 5);
    selectSparkle->setDuration(-1);
    // Kept stopped until levelButtonTouched() moves the sparkle onto the pressed button and
    // restarts it.
    selectSparkle->stopSystem();

    mapHand = engine::Sprite::create("hand-XS.png");
    mapHand->setName("mapHand");
    mapHand->setPosition(167, 490);
    mapHand->setVisible(false);
    addChild(mapHand, 3);
    shakeNodeEase(mapHand, 0, 5, 0.3f);

    attachLevelButtons();

    // Fills the strip above the design area that a banner squeeze leaves free.
    engine::Sprite* band = engine::Sprite::create("black.png");
    // Anchored at its bottom left corner, so from y 640 the band grows upwards only. At z 20 it
    // covers the map, hand and sparkle but stays below the menu at 100.
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    addChild(band, 20);

    if (exitMenu* dialog = exitMenu::createExitMenu(nullptr, this)) {
        dialog->setGlobalZOrder(10);
        addChild(dialog, 100);
    }
    return true;
}

void GamePlaySceneSelection::attachLevelButtons() {
    for (int k = 1; k <= kLevelButtonsLookedFor; ++k) {
        // Looked up quietly, since a number the file lacks is no content error here.
        auto* button = engine::findChildAs<engine::Button>(mapRoot, "Button_" + std::to_string(k),
                                                           engine::IfMissing::Quiet);
        if (!button)
            continue;
        // Captured by value, so each button keeps its own number: "Button_1" carries 0 and starts
        // level 1, while "Button_11" carries 10 and asks for level 11.
        int index = k - 1;
        button->addTouchEventListener(
            [this, index](engine::Ref* sender, engine::TouchEventType type) {
                levelButtonTouched(sender, type, index);
            });
    }
}

void GamePlaySceneSelection::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // The waits add up: "anim1" starts after 1 second, the looped clips and the hand at 2.15, and
    // "anim2" at 4.33. Nothing listens for the end of "anim1", so a change to its length needs the
    // waits adjusted too. The sequence runs on this node, so stopAllActions() in eventHandler()
    // drops the steps still to come.
    runAction(engine::Sequence::create({
        engine::Wait::create(1.0f),
        engine::CallFunc::create([this] { levelNodes::playClip(mapTimeline, "anim1", false); }),
        engine::Wait::create(1.15f),
        engine::CallFunc::create([this] {
            for (engine::Timeline* tree : treeTimelines)
                levelNodes::playClip(tree, "anim", true);
            levelNodes::playClip(waveTimeline, "anim", true);
            levelNodes::playClip(smallButterflyTimeline, "anim", true);
            levelNodes::playClip(bigButterflyTimeline, "anim", true);
            mapHand->setVisible(true);
        }),
        engine::Wait::create(2.18f),
        engine::CallFunc::create([this] { levelNodes::playClip(mapTimeline, "anim2", true); }),
    }));
}

// The event type is ignored, so the Began of a touch is enough to start the level, without waiting
// for the finger to lift.
void GamePlaySceneSelection::levelButtonTouched(engine::Ref* sender, engine::TouchEventType,
                                                int index) {
    // Stored before the checks, so a refused touch changes it as well.
    chosenLevel = index;
    if (levelStarting || !isSceneTouchEnable())
        return;
    // A button past the tenth has no level: the map stays as it is.
    if (!findLevel(chosenLevel + 1))
        return;
    // Set before the scene change, so that further events from the same finger, other level
    // buttons and the home item are all turned away.
    levelStarting = true;
    mapMenu->setEnabled(false);

    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button && button->parent()) {
        // The button's position is in its parent's space, while the sparkle is a direct child of
        // this screen. Going through world space accounts for the offset and anchor of mapRoot.
        selectSparkle->setPosition(
            convertToNodeSpace(button->parent()->convertToWorldSpace(button->position())));
    }
    selectSparkle->resetSystem();
    playEffect("sounds/selection.mp3");
    engine::Director::instance().eventDispatcher().removeAllEventListeners();
    mapHand->setVisible(false);
    // Made only now, after the removal, so that the level keeps the listeners it registers.
    runScene(createLevelScene(chosenLevel + 1));
}

void GamePlaySceneSelection::eventHandler(engine::Ref* sender) {
    if (sender != homeItem)
        return;
    // As dead as the level buttons while the exit dialog is open or a level is on its way.
    if (levelStarting || !isSceneTouchEnable())
        return;
    // Ends the entrance sequence, so no later step starts a clip or shows the hand while the title
    // screen is coming.
    stopAllActions();
    stopAllEffect();
    // levelStarting stays false on this path, so disabling the item is what refuses a second
    // press.
    homeItem->setEnabled(false);
    playEffect("sounds/selection.mp3");
    // Done before createScene() runs, so the listeners registered while the title screen is built
    // are kept.
    engine::Director::instance().eventDispatcher().removeAllEventListeners();
    runScene(MainMenu::createScene());
}
