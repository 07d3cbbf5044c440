// Level 7, dress-up: set-up, entering, the intro after the transition, the switches between the
// groom and the bride, and the item column. Choosing and landing an item is in
// GamePlaySceneDressUpItems.cpp.
#include "levels/GamePlaySceneDressUp.h"

#include <string>
#include <tuple>
#include <vector>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "levels/DressingRoomLevel.h"
#include "levels/GamePlaySceneDressUpItems.h"
#include "toolkit/LevelNodes.h"

REGISTER_LEVEL(7, GamePlaySceneDressUp)

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

using dressingRoomLevel::kClick;
constexpr float kMoveTime = 0.5f;
// The moves of a switch: the chosen character walking on, then the other walking off.
constexpr int kWalkTag = 7001;
// Where a chosen character stands and where the other one goes, below the stage.
constexpr engine::Vec2 kBoyOnStage{489, 431};
constexpr engine::Vec2 kBoyAway{489, -431};
constexpr engine::Vec2 kGirlOnStage{459, 332};
constexpr engine::Vec2 kGirlAway{459, -332};
// Panel frames: 0 and 20 park the buttons off stage.
constexpr int kBoyPanelParked = 0;
constexpr int kGirlPanelParked = 20;
constexpr float kBoyPanelDelay = 1.5f;
constexpr float kGirlPanelDelay = 0.5f;

LevelFrameConfig frameValues() {
    LevelFrameConfig values = dressingRoomLevel::frameValues();
    values.levelNumber = 7;
    values.nextLevel = 8;
    values.sceneFile = "dressUp.csb";
    values.homePosition = {110, 550};
    values.nextPosition = {180, 550};
    values.capturePosition = {250, 550};
    values.soundButtonPosition = {40, 550};
    values.homeStopsEffects = false;
    return values;
}

// The expression voices of the intro cycle, each with the pause after it.
constexpr dressingRoomLevel::ExpressionVoice kExpressionCycle[] = {
    {1, 4}, {2, 3}, {3, 3},  {3, 4},  {4, 3},  {5, 3},  {6, 4},  {7, 3},
    {8, 3}, {9, 4}, {10, 3}, {11, 3}, {12, 4}, {13, 3}, {14, 3}, {15, 3},
};

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneDressUp::init(engine::PhysicsWorld* world) {
    switchEnabled = {true, true};
    if (!dressingRoomLevel::setUp(*this, frameValues(), world))
        return false;
    findCharacters();
    findDisplays();
    findFlyersAndPanels();
    findSwitches();
    buildItemPictures();
    return true;
}

void GamePlaySceneDressUp::findCharacters() {
    girl = engine::findChild(sceneRoot, "girl");
    girlTimeline = engine::SceneFile::createTimeline("girlForDressUp.csb");
    boy = engine::findChild(sceneRoot, "boy");
    boyTimeline = engine::SceneFile::createTimeline("boyForDressUp.csb");
    // Started now so that the characters hold them; nothing moves before a clip plays.
    if (girl)
        girl->runAction(girlTimeline);
    if (boy)
        boy->runAction(boyTimeline);
    findEyeLens();
}

void GamePlaySceneDressUp::findDisplays() {
    for (const DressDisplayPath& display : kDressDisplayPaths) {
        engine::Node* character = display.character == Boy ? boy : girl;
        displays[display.display] = engine::findChildAs<engine::Sprite>(character, display.path);
    }
}

void GamePlaySceneDressUp::findFlyersAndPanels() {
    for (std::size_t row = 0; row < kDressItems.size(); ++row)
        flyers[row] = engine::findChildAs<engine::Sprite>(sceneRoot, kDressItems[row].flyer);
    panels[Boy] = engine::findChild(sceneRoot, "boyBtns");
    panels[Girl] = engine::findChild(sceneRoot, "girlBtns");
    panelTimelines[Girl] = runTimelineOn(panels[Girl], "dressUpGirlBtns.csb");
    panelTimelines[Boy] = runTimelineOn(panels[Boy], "dressUpBoyBtns.csb");
}

void GamePlaySceneDressUp::findSwitches() {
    switchButtons[Boy] = engine::findChild(sceneRoot, "btn0");
    switchButtons[Girl] = engine::findChild(sceneRoot, "btn1");
    startSwitchPulse(0.5f);
    for (int character : {Boy, Girl}) {
        for (std::size_t j = 0; j < 3; ++j) {
            categoryButtons[character][j] =
                engine::findChild(panels[character], "btn" + std::to_string(j));
        }
    }
}

void GamePlaySceneDressUp::buildItemPictures() {
    ItemPickerConfig config;
    for (const DressItem& item : kDressItems)
        config.folders.emplace_back(item.gridFolder);
    config.slots = {{893, 460}, {893, 320}, {893, 180}};
    std::tie(itemsGrid, upArrow, downArrow) =
        dressingRoomLevel::buildColumn(itemPicker, sceneRoot, config);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneDressUp::onEnter() {
    dressingRoomLevel::enterRoom(*this, itemPicker, false);
    for (engine::Sprite* flyer : flyers)
        setShown(flyer, false);
    loadInterAd(this, nullptr);
    addFrameParticles();
    addBlackMask();
    addExitDialog();
    LevelScene::onEnter();
}

void GamePlaySceneDressUp::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    startGirlIntro();
    startBoyIntro();
    startExpressionCycle();
}

void GamePlaySceneDressUp::startGirlIntro() {
    levelNodes::runSequence(girl, {
                                      wait(5.0f),
                                      call([this] {
                                          playEffect("sounds/dress-up/speaking/start.mp3");
                                          playClip(girlTimeline, "breath", true);
                                          playClip(sceneTimeline, "btnCome", false);
                                          busy = false;
                                          enableSwitches();
                                      }),
                                      wait(1.5f),
                                      call([this] { rearmSwitches(); }),
                                  });
}

void GamePlaySceneDressUp::startBoyIntro() {
    levelNodes::runSequence(boy,
                            {wait(5.0f), call([this] { playClip(boyTimeline, "breathe", true); })});
}

void GamePlaySceneDressUp::startExpressionCycle() {
    dressingRoomLevel::startExpressionCycle(*this, kExpressionCycle,
                                            dressingRoomLevel::PauseComes::AfterVoice);
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneDressUp::levelTouchBegan(engine::Vec2 p) {
    trySwitch(p);
    tryCategory(p);
    if (tryPaging(p))
        return false;
    tryItem(p);
    return true;
}

void GamePlaySceneDressUp::photoButtonTapped() {
    // The gate is never set in this level, so the photo button never takes a picture.
    if (captureReady)
        takeShortPhoto();
}

bool GamePlaySceneDressUp::trySwitch(engine::Vec2 p) {
    for (int character : {Boy, Girl}) {
        if (!busy && switchEnabled[character] &&
            levelNodes::boxContains(switchButtons[character], p)) {
            chooseCharacter(character);
            return true;
        }
    }
    return false;
}

bool GamePlaySceneDressUp::tryCategory(engine::Vec2 p) {
    bool hit = false;
    for (std::size_t j = 0; j < 3; ++j) {
        for (int character : {Boy, Girl}) {
            if (busy || !categoryEnabled[character][j] ||
                !levelNodes::boxContains(categoryButtons[character][j], p))
                continue;
            openCategory = static_cast<int>(j);
            playEffect(kClick);
            character == Boy ? gridFun() : gridFun1();
            hit = true;
        }
    }
    return hit;
}

bool GamePlaySceneDressUp::tryPaging(engine::Vec2 p) {
    if (!itemPicker.turnPage(p))
        return false;
    playEffect(kClick);
    chosenCharacter == Boy ? gridFun() : gridFun1();
    return true;
}

// --- Switching between the groom and the bride -----------------------------------------------

void GamePlaySceneDressUp::chooseCharacter(int character) {
    playEffect(kClick);
    stopSwitchPulse();
    switchEnabled = {false, false};
    chosenCharacter = character;

    const int other = character == Boy ? Girl : Boy;
    engine::Timeline* otherPanel = panelTimelines[other];
    if (otherPanel)
        otherPanel->gotoFrameAndPause(character == Boy ? kGirlPanelParked : kBoyPanelParked);
    playClip(panelTimelines[character], "moveIn", false);
    categoryEnabled[character] = {false, false, false};

    // The switches are armed again during a walk (the intro re-arms them 1.5 s after it arms
    // them), so a second choice can come while the first one's walk is under way. The later
    // choice wins: the earlier walk stops where it is, so it cannot send the character whose
    // panel is now up off the stage.
    stopWalks();
    engine::Node* incoming = character == Boy ? boy : girl;
    engine::Node* outgoing = character == Boy ? girl : boy;
    engine::Vec2 stage = character == Boy ? kBoyOnStage : kGirlOnStage;
    engine::Vec2 away = character == Boy ? kGirlAway : kBoyAway;
    if (incoming) {
        engine::Action* walkOn = engine::Sequence::create({
            engine::MoveTo::create(kMoveTime, stage),
            call([this, outgoing, away] {
                if (outgoing) {
                    engine::Action* walkOff = engine::Sequence::create({
                        engine::MoveTo::create(kMoveTime, away),
                        call([this] { rearmSwitches(); }),
                    });
                    walkOff->setTag(kWalkTag);
                    outgoing->runAction(walkOff);
                } else {
                    rearmSwitches();
                }
            }),
        });
        walkOn->setTag(kWalkTag);
        incoming->runAction(walkOn);
    }
    bringPanelIn(character, character == Boy ? kBoyPanelDelay : kGirlPanelDelay);
}

void GamePlaySceneDressUp::stopWalks() {
    for (engine::Node* character : {boy, girl}) {
        if (!character)
            continue;
        while (character->actionByTag(kWalkTag))
            character->stopActionByTag(kWalkTag);
    }
}

void GamePlaySceneDressUp::bringPanelIn(int character, float delay) {
    levelNodes::runSequence(sceneRoot, {
                                           wait(delay),
                                           call([this, character] {
                                               // A later switch chose the other character: this
                                               // panel stays parked and unarmed.
                                               if (chosenCharacter != character)
                                                   return;
                                               playClip(panelTimelines[character], "animation2",
                                                        true);
                                               categoryEnabled[character] = {true, true, true};
                                           }),
                                       });
}

bool GamePlaySceneDressUp::enableSwitches() {
    // An open column keeps the switches off until it closes, so a switch can never leave one
    // character's items up over the other character.
    if (columnOpen)
        return false;
    switchEnabled = {true, true};
    return true;
}

void GamePlaySceneDressUp::rearmSwitches() {
    if (enableSwitches())
        startSwitchPulse(0.5f);
}

void GamePlaySceneDressUp::startSwitchPulse(float firstScaleTime) {
    for (engine::Node* button : switchButtons) {
        if (!button)
            continue;
        button->stopAllActions();
        button->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::EaseBackOut::create(engine::Sequence::create({
                engine::ScaleTo::create(firstScaleTime, 1.1f),
                engine::ScaleTo::create(0.5f, 1.0f),
            })),
            wait(3.0f),
        })));
    }
}

void GamePlaySceneDressUp::stopSwitchPulse() {
    for (engine::Node* button : switchButtons) {
        if (!button)
            continue;
        button->stopAllActions();
        button->setScale(0.5f);
    }
}

// --- The item column -------------------------------------------------------------------------

void GamePlaySceneDressUp::gridFun() {
    openColumnFor(Boy);
}

void GamePlaySceneDressUp::gridFun1() {
    openColumnFor(Girl);
}

void GamePlaySceneDressUp::gridFunOut() {
    closeColumnFor(Boy);
}

void GamePlaySceneDressUp::GridFunOut1() {
    closeColumnFor(Girl);
}

void GamePlaySceneDressUp::openColumnFor(int character) {
    stopSwitchPulse();
    switchEnabled = {false, false};
    columnOpen = true;
    // Only the chosen character's column is ever up, so hiding every picture hides the same
    // ones as hiding this character's.
    itemPicker.open(dressItemRow(character, openCategory));
}

void GamePlaySceneDressUp::closeColumnFor(int) {
    itemPicker.close();
    columnOpen = false;
    switchEnabled = {true, true};
    startSwitchPulse(1.0f);
}
