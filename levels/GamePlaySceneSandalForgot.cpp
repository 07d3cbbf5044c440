// Level 4's set-up, entering, opening, touch dispatch and the rubbing rule its drags share. The
// wake-up, floor and table are in GamePlaySceneSandalForgotHall.cpp; the cake, doll, lamps and
// the closing chain in GamePlaySceneSandalForgotCrafts.cpp.
#include "levels/GamePlaySceneSandalForgot.h"

#include <string>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/frame/LevelTweaks.h"
#include "toolkit/LevelNodes.h"

// Builds level 4's stage and routes touches to the step that is armed at the moment. init()
// attaches the sub-stages and stores their nodes and timelines in members, which the phase methods
// then drive. A touch-down is tested against the ready flags and the boxes of the nodes; a drag
// sets its own flag, and that flag sends the later moves and the lift to the right tool. No step
// is armed until the opening sets waterReady, 5 s after the transition. The rub sound, the rub
// count and the pointing hand are shared by the drags, so each drag has to leave them in order for
// the next.
REGISTER_LEVEL(4, GamePlaySceneSandalForgot)

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

// Counted in touch moves, not in seconds, so the cue follows how fast the player rubs.
constexpr int kRubCueEvery = 40;
constexpr const char* kRubCue = "sounds/backtowelrub.mp3";

// A child of `parent` with its own file's timeline running on it, held at frame 0.
engine::Timeline* attachSubStage(engine::Node* parent, const std::string& child,
                                 const std::string& file, engine::Node*& node) {
    // The node goes out through the reference and the timeline through the return value. Without a
    // parent the node becomes null, and that null is what runTimelineOn() receives.
    node = parent ? engine::findChild(parent, child) : nullptr;
    engine::Timeline* timeline = levelNodes::runTimelineOn(node, file);
    levelTweaks::pauseAt(timeline, 0);
    return timeline;
}

// Gives null for a missing parent, so one absent sub-stage leaves null entries in the rows below
// it instead of stopping the set-up.
engine::Node* childOf(engine::Node* parent, const std::string& path) {
    return parent ? engine::findChild(parent, path) : nullptr;
}

// One idle loop of a character: after 0.5 s, each clip once followed by its wait, for ever.
void runIdleLoop(engine::Node* layer, engine::Timeline* timeline,
                 std::initializer_list<std::pair<const char*, float>> clips) {
    // The half second is part of the repeated sequence, so it comes back at the start of each
    // round. The groom's round lasts 0.5 + 3.3333 + 2 + 3 = 8.8333 s.
    std::vector<engine::FiniteTimeAction*> steps{wait(0.5f)};
    for (const auto& [clip, after] : clips) {
        // The callback runs long after this loop has ended, so it keeps its own copy of the clip
        // name.
        std::string name = clip;
        steps.push_back(call([timeline, name] { playClip(timeline, name, false); }));
        steps.push_back(wait(after));
    }
    // The loop runs on the layer, not on the character, so stopping the layer's actions would end
    // the idle loops as well as the running step chains.
    layer->runAction(engine::RepeatForever::create(engine::Sequence::create(steps)));
}

}  // namespace

// The three buttons share y = 60 and stand 100 apart: home at 650, sound at 750, next at 850.
// levelNumber has to agree with the number given to REGISTER_LEVEL.
LevelFrameConfig GamePlaySceneSandalForgot::frameValues() {
    LevelFrameConfig values;
    values.levelNumber = 4;
    values.nextLevel = 5;
    values.sceneFile = "BrindleScene.csb";
    values.homePosition = {650, 60};
    values.nextPosition = {850, 60};
    values.soundButtonPosition = {750, 60};
    values.clickSound = "sounds/selection.mp3";
    values.nextPlaysClick = true;
    values.nextAlsoStopsEffects = true;
    values.centreSceneRoot = true;
    values.sceneRootZ = 0;
    values.physics = LevelPhysics::SceneWorld;
    values.voiceLoop = LevelVoiceLoop::None;
    values.capture = LevelPhotoCapture::None;
    return values;
}

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneSandalForgot::init(engine::PhysicsWorld* world) {
    // If the frame fails, init() stops before any stage node is looked up and reports the failure.
    if (!setUpLevelFrame(frameValues(), world))
        return false;
    // Has to come before the steps below, which work on sceneTimeline and sceneRoot.
    addStage();
    levelTweaks::pauseAt(sceneTimeline, 0);
    loadSubStages();
    findNamedNodes();
    LoadButton();
    return true;
}

// Each attachSubStage() call leaves its timeline held at frame 0, so the looping clip is started
// after it. The boy gets no clip here and stays on that first frame.
void GamePlaySceneSandalForgot::loadSubStages() {
    handTimeline = attachSubStage(sceneRoot, "HandPointer", "BrindleHand.csb", handPointer);
    playClip(handTimeline, "HandAni", true);
    curtainTimeline = attachSubStage(sceneRoot, "CurtinBg", "BrindleCurtin.csb", curtainNode);
    playClip(curtainTimeline, "CurtinAni", true);
    sleepTimeline = attachSubStage(sceneRoot, "SleepAni", "BrindleSleeping.csb", sleepNode);
    playClip(sleepTimeline, "SleepAni", true);
    boyTimeline = attachSubStage(sceneRoot, "Boy", "BrindleBoy.csb", boyNode);
}

// The rows are numbered from 1, matching the names in the scene files. Each background is attached
// before its children are searched, because the search starts from the node that attachSubStage()
// has just stored.
void GamePlaySceneSandalForgot::findNamedNodes() {
    for (int n = 1; n <= 2; ++n) {
        waterItems[n] = childOf(sceneRoot, "waterItem" + std::to_string(n));
        floorWaters[n] = childOf(sceneRoot, "floorWater" + std::to_string(n));
    }
    for (int n = 1; n <= items.kCount; ++n)
        items[n] = childOf(sceneRoot, "Item" + std::to_string(n));

    tableTimeline = attachSubStage(sceneRoot, "TableMakingBg", "BrindleTableMaking.csb", tableBg);
    for (int n = 1; n <= tableStands.kCount; ++n)
        tableStands[n] = childOf(tableBg, "tablestand" + std::to_string(n));
    tableNode = tableBg ? engine::findChildAs<engine::Sprite>(tableBg, "table") : nullptr;
    designGrid = childOf(tableBg, "grid");
    for (int n = 1; n <= designCells.kCount; ++n)
        designCells[n] = childOf(designGrid, "gridtable" + std::to_string(n));

    cakeTimeline = attachSubStage(sceneRoot, "CakeMakingBg", "BrindleCakeMaking.csb", cakeBg);
    for (int n = 1; n <= 2; ++n) {
        cakeItems[n] = childOf(cakeBg, "CakeItem" + std::to_string(n));
        cakeButtons[n] = childOf(cakeBg, "btn" + std::to_string(n));
    }
    dollOutline = childOf(cakeBg, "Dummy");
    dollLine = childOf(cakeBg, "DollGridBack/Drawline");

    lampTimeline = attachSubStage(sceneRoot, "LampMaking", "BrindleLampMaking.csb", lampBg);
    lampHandTimeline = attachSubStage(sceneRoot, "LamHand", "BrindleLampHand.csb", lampHand);
    playClip(lampHandTimeline, "HandAni1", true);
    // A pencil and its line share one number; drawLampLine() depends on that pairing.
    for (int n = 1; n <= pencils.kCount; ++n) {
        pencils[n] = childOf(lampBg, "Pencil" + std::to_string(n));
        lampLines[n] = childOf(lampBg, "Dummy" + std::to_string(n));
    }
    // The coloured and the plain lamp of one number are two pictures of the same lamp: drawing
    // fades one in while the other fades out, so both rows must keep the same order.
    for (int n = 1; n <= colourLamps.kCount; ++n) {
        colourLamps[n] = childOf(lampBg, "Maingrid/ColLamp" + std::to_string(n));
        plainLamps[n] = childOf(lampBg, "Maingrid/Lamp" + std::to_string(n));
    }

    girlsTimeline = attachSubStage(sceneRoot, "GirlBg", "BrindleGirls.csb", girlBg);
    for (int i = 1; i <= 2; ++i) {
        std::string n = std::to_string(i);
        princessTimelines[i] =
            attachSubStage(girlBg, "Girl" + n, "BrindlePrincess" + n + ".csb", girls[i]);
        popupTimelines[i] =
            attachSubStage(sceneRoot, "PopUp" + n, "BrindlePopUp" + n + ".csb", popups[i]);
    }
    // This "Boy" is looked up under girlBg and becomes groomNode; the one under sceneRoot is
    // boyNode. Mixing up the parents would drive the wrong character.
    groomTimeline = attachSubStage(girlBg, "Boy", "BrindleBoy1.csb", groomNode);
}

void GamePlaySceneSandalForgot::LoadButton() {
    addFrameButtons();
    addFrameParticles();
    dressParticle = engine::ParticleSystem::create("particles/dressExp.plist");
    dressParticle->setPosition(510, 50);
    addChild(dressParticle, 6);
    dressParticle->stopSystem();
    photoFrame = engine::Sprite::create("frame.png");
    addPhotoFrame();
    loadInterAd(this, nullptr);
}

// --- Entering and the opening ----------------------------------------------------------------

void GamePlaySceneSandalForgot::onEnter() {
    addBlackMask();
    addExitDialog();
    LevelScene::onEnter();
}

void GamePlaySceneSandalForgot::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    playEffect("sounds/startSP.mp3");
    // The water is armed in the same callback that starts its attract clip, so the player is never
    // invited to tap something that doesn't answer yet.
    levelNodes::runSequence(this, {wait(5.0f), call([this] {
                                       playEffect("bride-come/speaking/start.mp3");
                                       playClip(sceneTimeline, "WaterItemAni1", true);
                                       waterReady = true;
                                   })});
    startIdleLoops();
}

// The three rounds have different lengths, about 8.8 s, 10 s and 12.2 s, so the characters drift
// apart instead of moving in step.
void GamePlaySceneSandalForgot::startIdleLoops() {
    runIdleLoop(this, groomTimeline,
                {{"playGlasses", 3.3333f}, {"smile", 2.0f}, {"wearGlasses", 3.0f}});
    runIdleLoop(this, princessTimelines[1],
                {{"starShineAnim", 5.0f}, {"parseAnim", 2.0f}, {"smileAnim", 2.5f}});
    runIdleLoop(this, princessTimelines[2],
                {{"dance", 5.0f}, {"selfie", 3.3333f}, {"breath", 3.3333f}});
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneSandalForgot::levelTouchBegan(engine::Vec2 p) {
    // Every touch is claimed, so the sparkle follows the finger until it lifts; a tap that
    // starts a drag ends the tests at once.
    if (testWaterAndTowel(p) || testTowelAgain(p) || testItems(p))
        return true;
    // These handle plain taps and don't end the pass, so the same touch is still offered to the
    // groups below. What keeps it from starting another step is that step's ready flag and box.
    testTableStands(p);
    testDesigns(p);
    testMatchBox(p);
    if (testCakeButtons(p))
        return true;
    testPencils(p);
    return true;
}

// Moves are routed by the drag flags alone, without a new hit test, so a tool keeps following the
// finger after it has left its starting box. A step that finishes during a move clears its flag,
// and the next moves then pass it by.
void GamePlaySceneSandalForgot::levelTouchMoved(engine::Vec2 p) {
    if (wipingFloor1)
        wipePuddle(p, 1);
    if (wipingFloor2)
        wipePuddle(p, 2);
    if (draggingItem3)
        dragItem3(p);
    if (drawingDoll)
        drawDoll(p);
    for (int j = 1; j <= drawingLamp.kCount; ++j)
        if (drawingLamp[j])
            drawLampLine(p, j);
}

// A drag that reached its goal has already cleared its flag and sent its tool home, so the lift
// releases just the tools let go before they were done.
void GamePlaySceneSandalForgot::levelTouchEnded(engine::Vec2) {
    if (wipingFloor1)
        releaseTowel(1);
    if (wipingFloor2)
        releaseTowel(2);
    if (draggingItem3)
        releaseItem3();
    if (drawingDoll)
        releaseDollPencil();
    for (int j = 1; j <= drawingLamp.kCount; ++j)
        if (drawingLamp[j])
            releasePencil(j);
}

bool GamePlaySceneSandalForgot::testWaterAndTowel(engine::Vec2 p) {
    // Pouring is a tap, not a drag, so the tests go on after it.
    if (waterReady && boxContains(waterItems[1], p))
        pourWater();
    if (towelReady && boxContains(waterItems[2], p)) {
        // The same towel node serves both puddles; false stands for the first one, and
        // testTowelAgain() passes true for the second.
        takeTowel(false);
        return true;
    }
    return false;
}

bool GamePlaySceneSandalForgot::testTowelAgain(engine::Vec2 p) {
    if (towelAgainReady && boxContains(waterItems[2], p)) {
        takeTowel(true);
        return true;
    }
    return false;
}

// At most one item answers a tap: the loop leaves at the first one that is both ready and under
// the finger. Item 3 returns true because it is dragged; the others are taps and fall through to
// false.
bool GamePlaySceneSandalForgot::testItems(engine::Vec2 p) {
    for (int k = 1; k <= items.kCount; ++k) {
        if (!itemReady[k] || !boxContains(items[k], p))
            continue;
        switch (k) {
            case 1:
                tapItem1();
                break;
            case 2:
                tapItem2();
                break;
            case 3:
                takeItem3();
                return true;
            case 4:
                tapItem4();
                break;
            default:
                tapItem5();
                break;
        }
        break;
    }
    return false;
}

void GamePlaySceneSandalForgot::testTableStands(engine::Vec2 p) {
    for (int j = 1; j <= tableStands.kCount; ++j) {
        if (!standReady[j] || !boxContains(tableStands[j], p))
            continue;
        if (j == 1)
            tapStand1();
        else if (j == 2)
            tapStand2();
        else
            tapStand3();
        break;
    }
}

void GamePlaySceneSandalForgot::testDesigns(engine::Vec2 p) {
    if (!designGrid)
        return;
    // The cells sit in the grid: their boxes are moved by the grid's place, not scaled by it.
    for (int i = 1; i <= designCells.kCount; ++i)
        if (designReady[i] && designCells[i] &&
            Animations::getChildRect(designGrid, designCells[i]).containsPoint(p))
            chooseDesign(i);
}

void GamePlaySceneSandalForgot::testMatchBox(engine::Vec2 p) {
    if (matchReady && boxContains(cakeItems[2], p))
        lightMatch();
}

// The first button is a pencil to drag and so ends the touch pass; the second is a cutter that
// works by itself after a tap.
bool GamePlaySceneSandalForgot::testCakeButtons(engine::Vec2 p) {
    if (cakeButtonReady[1] && boxContains(cakeButtons[1], p)) {
        takeDollPencil();
        return true;
    }
    if (cakeButtonReady[2] && boxContains(cakeButtons[2], p))
        cutDoll();
    return false;
}

bool GamePlaySceneSandalForgot::testPencils(engine::Vec2 p) {
    for (int j = 1; j <= pencils.kCount; ++j) {
        if (pencilReady[j] && boxContains(pencils[j], p)) {
            takePencil(j);
            return true;
        }
    }
    return false;
}

// --- The rubbing rule and the dragged tools --------------------------------------------------

void GamePlaySceneSandalForgot::countRubMove() {
    // Counting before the test puts the cue on moves 40, 80 and 120, and never on the very first
    // move, where a count of 0 would also pass the test.
    ++rubCount;
    if (rubCount % kRubCueEvery == 0)
        playEffect(kRubCue);
}

void GamePlaySceneSandalForgot::startRubSound(const std::string& sound, engine::Node* hint) {
    // This is called on every move over the target. Without the flag each move would start one
    // more looped copy of the sound.
    if (rubSoundOn)
        return;
    rubSoundOn = true;
    playEffect(sound, true);
    setShown(hint, false);
}

// Used when a rub is finished. It silences all effects, not just the loop, so a closing sound has
// to be played after it.
void GamePlaySceneSandalForgot::endRub() {
    stopAllEffect();
    rubSoundOn = false;
    rubCount = 0;
}

// Works in world space because the hand and the target may hang under different parents with their
// own offset and scale.
void GamePlaySceneSandalForgot::showHandOver(engine::Node* target) {
    setShown(handPointer, true);
    // When either node or its parent is missing, the hand stays shown where it last stood.
    if (!handPointer || !target || !handPointer->parent() || !target->parent())
        return;
    // The tip is the bottom middle of the hand's picture; the hand bobs around where it is put.
    engine::Node* picture = handPointer->childByName("hand");
    engine::Node* drawn = picture ? picture : handPointer;
    // A bounding box is given in the parent's space, so it is the parent's transform that takes it
    // to the world.
    engine::Rect hand = drawn->parent()->nodeToWorldTransform().apply(drawn->boundingBox());
    engine::Rect goal = target->parent()->nodeToWorldTransform().apply(target->boundingBox());
    engine::Node* space = handPointer->parent();
    // Only the difference of the two points is used, which keeps the picture's offset inside
    // handPointer. With the tip at (100, 50) and the goal at (160, 90) the shift is (60, 40), and
    // a hand placed at (110, 80) goes to (170, 120).
    engine::Vec2 shift = space->convertToNodeSpace(goal.center()) -
                         space->convertToNodeSpace({hand.midX(), hand.minY()});
    handPointer->setPosition(handPointer->position() + shift);
}

void GamePlaySceneSandalForgot::takeTool(engine::Node* tool) {
    // A return still under way would pull the tool back home, or replay its attract clip, in
    // the middle of the new drag.
    if (tool)
        tool->stopAllActions();
}

void GamePlaySceneSandalForgot::sendToolHome(engine::Node* tool, engine::Vec2 home, float seconds,
                                             std::function<void()> then) {
    if (!tool)
        return;
    // Move and callback run as one sequence on the tool itself, which is what lets takeTool()
    // cancel both at once. Run on the layer, the callback would survive a new pick-up.
    tool->runAction(engine::Sequence::create({
        engine::MoveTo::create(seconds, home),
        then ? call(std::move(then)) : nullptr,
    }));
}
