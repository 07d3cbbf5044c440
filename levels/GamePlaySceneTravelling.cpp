// Level 10's set-up, entering, touch dispatch and the taps that start each step, with the
// colour column. The towel is in GamePlaySceneTravellingTowel.cpp, the chains that end the
// steps in GamePlaySceneTravellingSteps.cpp.
#include "levels/GamePlaySceneTravelling.h"

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneTravellingAssets.h"
#include "levels/frame/LevelTweaks.h"
#include "levels/frame/StoryLevelFrame.h"
#include "toolkit/LevelNodes.h"

// Works through the ship's repairs one step at a time: towel, steering parts, wheel colour, map,
// engine, and the rope that ends the level. A touch is offered to a row of small tap methods,
// which act only when their step is open and the point hits. A step that acts clears its own flag
// first, and the panels come in through a timed sequence that arms their first piece at the end.
// The counter index is shared by the steering parts, the map pieces and the gears, so those steps
// must never overlap.
REGISTER_LEVEL(10, GamePlaySceneTravelling)

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;
using levelTweaks::pauseAt;

namespace {

using namespace level10;

constexpr const char* kPopupFile = "popups2/travellingpopup.csb";
// MoveTo works in the coordinates of the parent, so this point is measured in the parent of
// flyingWheel.
constexpr engine::Vec2 kWheelOnShip{481.1f, 291.11f};
constexpr engine::Vec2 kSteeringIn{1, 1};
constexpr engine::Vec2 kPanelIn{0, 0};
// The ship's frames that hold it still while a step is taken.
constexpr int kPartsFrame = 190;
// Used twice: when the colour column opens and again when the tick confirms the wheel.
constexpr int kColourFrame = 240;
constexpr int kMapFrame = 280;
constexpr int kRepairFrame = 360;

// Builds a new action for each call, with the bounce at the arrival end. A panel is in place after
// 1.0 s however far it travels, and the sequences below count on that second.
engine::ActionInterval* bounceIn(engine::Vec2 to) {
    return engine::EaseBounceOut::create(engine::MoveTo::create(1.0f, to));
}

}  // namespace

LevelFrameConfig GamePlaySceneTravelling::frameValues() {
    LevelFrameConfig values = storyFrame::hintedLevel(10, 0, kSceneFile);
    values.homePosition = {900, 150};
    values.soundButtonPosition = {900, 250};
    // An arrow of the colour column claims nothing, so it takes no sparkle either.
    values.sparkleAfterLevelSteps = true;
    return values;
}

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneTravelling::init(engine::PhysicsWorld* world) {
    if (!setUpLevelFrame(frameValues(), world))
        return false;
    // The last level has no next one: its next button is made but never placed, so it is never
    // tested either (its box would lie around the origin).
    nextButton = nullptr;
    addBlackMask();
    // Must come before buildDesigns, which hands the column's grid and arrows found here to the
    // picker.
    findShipNodes();
    buildDesigns();
    return true;
}

void GamePlaySceneTravelling::findShipNodes() {
    if (!sceneRoot)
        return;
    // The order of the buttons is fixed by the taps below: 1 opens the steering parts, 2 the
    // colour column, 3 the map and 4 the engine repair. An item is looked up inside its own
    // button.
    for (int k = 0; k < 5; ++k) {
        stepButtons[k] = engine::findChild(sceneRoot, numbered("btn", k));
        stepItems[k] = engine::findChild(stepButtons[k], numbered("item", k));
    }
    // The timelines of the two small maps are started and not kept, since they just go on playing
    // the one clip.
    playClip(runTimelineOn(engine::findChild(sceneRoot, "map"), "traveling/map.csb"), "map", true);
    playClip(runTimelineOn(engine::findChild(sceneRoot, "map2"), "traveling/map setting/map2.csb"),
             "map2", true);
    towel = engine::findChild(sceneRoot, "towel");
    towelWet = engine::findChild(towel, "t");
    for (int k = 0; k < 2; ++k)
        dust[k] = engine::findChild(sceneRoot, numbered("dust", k));
    steeringMaking = engine::findChild(sceneRoot, "steeringMaking");
    // This timeline is kept because later taps play named clips on it. The grid, the wheel and the
    // parts are then searched inside this panel and not in the whole ship.
    steeringTimeline =
        runTimelineOn(steeringMaking, "traveling/stairing making/steeringMaking.csb");
    steeringGrid = engine::findChild(steeringMaking, "grid");
    steeringWheel = engine::findChildAs<engine::Sprite>(steeringMaking, "steeringWheel1");
    for (int k = 0; k < 7; ++k)
        parts[k] = engine::findChild(steeringMaking, numbered("part", k));
    brokenWheel = engine::findChild(sceneRoot, "brokenStairing");
    columnGrid = engine::findChild(sceneRoot, "grid");
    upArrow = engine::findChild(sceneRoot, "up");
    downArrow = engine::findChild(sceneRoot, "down");
    tick = engine::findChild(sceneRoot, "tick");
    flyingWheel = engine::findChildAs<engine::Sprite>(sceneRoot, "selecSteering");
    mapMaking = engine::findChild(sceneRoot, "mapMaking");
    mapTimeline = runTimelineOn(mapMaking, "traveling/map making/mapMaking.csb");
    for (int k = 0; k < 5; ++k)
        mapPieces[k] = engine::findChild(mapMaking, numbered("map", k));
    repairing = engine::findChild(sceneRoot, "repairing");
    repairTimeline = runTimelineOn(repairing, "traveling/setting/repairing.csb");
    for (int k = 0; k < 2; ++k)
        gears[k] = engine::findChild(repairing, numbered("gear", k));
    ropeArea = engine::findChild(sceneRoot, "rDum");
}

void GamePlaySceneTravelling::buildDesigns() {
    ItemPickerConfig config;
    config.folders = {"gridSteering/"};
    // Six designs over three slots make two pages. Numbering starts at 1, and tapDesign uses the
    // same number for the picture of the flying wheel.
    config.itemCount = 6;
    config.firstNumber = 1;
    config.slots = {{116.93f, 67.49f}, {292.61f, 67.49f}, {473.07f, 67.49f}};
    config.hitTest = ItemPickerConfig::HitTest::OwnBox;
    designs.build(config);
    designs.setFrame(columnGrid, upArrow, downArrow);
    designs.attach(this, 4);
}

// Sets both flags together: wheelFlying is tested by the colour button and the tick, while
// inputBlocked lets the frame refuse touches. Changing one alone would leave the two guards in
// disagreement.
void GamePlaySceneTravelling::setWheelFlying(bool flying) {
    wheelFlying = flying;
    inputBlocked = flying;
}

void GamePlaySceneTravelling::showStepButtons(bool shown) {
    for (engine::Node* button : stepButtons)
        setShown(button, shown);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneTravelling::onEnter() {
    // onEnter can run again for a scene that is already built. The popup is made the first time
    // only, or a second one would lie on top of it.
    if (!startPopup) {
        // The story popup is a tree of its own above the ship.
        startPopup = engine::SceneFile::createNode(kPopupFile);
        popupTimeline = engine::SceneFile::createTimeline(kPopupFile);
        startPopup->setPosition(0, 0);
        addChild(startPopup, 4);
        startPopup->runAction(popupTimeline);
    }
    enterLevelFrame();
    LevelScene::onEnter();
}

void GamePlaySceneTravelling::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    playEffect("sounds/start_.mp3");
    // The story popup gets 3.0 s, then the buttons come in, and 2.33 s later the towel is armed:
    // 5.33 s in all. Starting here and not in onEnter keeps the transition from eating into that
    // time.
    levelNodes::runSequence(this, {
                                      wait(3.0f),
                                      call([this] {
                                          playClip(sceneTimeline, "btnComes", false);
                                          playEffect(kPopupComes);
                                      }),
                                      wait(2.33f),
                                      call([this] {
                                          playClip(sceneTimeline, "btnBlinks0", true);
                                          towelEnabled = true;
                                          playEffect("ship-cleaning/speaking/clean-the-mirror.mp3");
                                      }),
                                  });
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneTravelling::levelTouchBegan(engine::Vec2 p) {
    // The frame has answered home and refused the touch while a design flies to the wheel.
    if (tapTowelButton(p)) {
        // The towel is the one step here worked by moving the finger, so this touch is claimed and
        // offered to no other step.
        claimTouchForDrag();
        return true;
    }
    // These tests share one point and run in this order. A flag set at once by one is already seen
    // by those after it, as when tapTick sets mapEnabled just before tapMapButton looks at it.
    // Steps that arm their piece in a delayed call do not have this effect, so keep that in mind
    // when moving a line.
    tapPartsButton(p);
    tapPart(p);
    tapColourButton(p);
    if (tapArrow(p))
        return false;
    // A hit that starts the flight sets wheelFlying at once, so tapTick below refuses the same
    // touch.
    tapDesign(p);
    tapTick(p);
    tapMapButton(p);
    tapMapPiece(p);
    tapRepairButton(p);
    tapGear(p);
    tapRope(p);
    return true;
}

void GamePlaySceneTravelling::levelTouchMoved(engine::Vec2 p) {
    if (towelEnabled && busy)
        rubMirror(p);
}

void GamePlaySceneTravelling::levelTouchEnded(engine::Vec2) {
    // A towel let go before the mirror is clean goes back; the dust keeps what it has lost.
    if (towelEnabled && busy && !dustBelow(kCleanDustOpacity))
        releaseTowel();
}

// --- The steering wheel ----------------------------------------------------------------------

void GamePlaySceneTravelling::tapPartsButton(engine::Vec2 p) {
    if (!partsEnabled || !boxContains(stepButtons[1], p))
        return;
    // Cleared before the panel moves, so a second tap during the next two seconds does not bring
    // it in again.
    partsEnabled = false;
    playEffect(kPopupComes);
    pauseAt(sceneTimeline, kPartsFrame);
    // The bounce takes 1.0 s and partComes0 another 1.0 s, so the first part can be taken 2.0 s
    // after the tap. index is set before partEnabled[0], because tapPart looks only at the part
    // that index names.
    levelNodes::runSequence(steeringMaking, {
                                                bounceIn(kSteeringIn),
                                                call([this] {
                                                    index = 0;
                                                    playClip(steeringTimeline, "partComes0", false);
                                                }),
                                                wait(1.0f),
                                                call([this] {
                                                    playClip(steeringTimeline, "partAnim0", true);
                                                    partEnabled[0] = true;
                                                }),
                                            });
}

void GamePlaySceneTravelling::tapPart(engine::Vec2 p) {
    // Only the part at index counts; a touch on one of the other six does nothing, so the parts go
    // on in a fixed order.
    if (!armedAt(partEnabled, index) || !boxContains(nodeAt(parts, index), p))
        return;
    // Disarmed while the one-second clip runs, so a quick double tap adds the part once. partStep
    // takes over afterwards.
    partEnabled[index] = false;
    playClip(steeringTimeline, numbered("partAdded", index), false);
    playEffect("ship-cleaning/joinpieces.mp3");
    levelNodes::runSequence(steeringMaking, {wait(1.0f), call([this] { partStep(); })});
}

// --- The colour column -----------------------------------------------------------------------

void GamePlaySceneTravelling::gridFun() {
    // Serves both the first opening and a turned page. The step buttons make way for the column
    // here, and tapTick shows them again.
    showStepButtons(false);
    designs.open(0);
    for (int slot = 0; slot < 3; ++slot)
        stopAllEffect();
}

void GamePlaySceneTravelling::gridFunOut() {
    designs.close();
}

void GamePlaySceneTravelling::tapColourButton(engine::Vec2 p) {
    if (wheelFlying || !colourEnabled || !boxContains(stepButtons[2], p))
        return;
    colourEnabled = false;
    playEffect(kSelection);
    pauseAt(sceneTimeline, kColourFrame);
    gridFun();
}

bool GamePlaySceneTravelling::tapArrow(engine::Vec2 p) {
    // Either arrow turns the page of two; the shown designs follow.
    if (!designs.turnPage(p))
        return false;
    playEffect(kSelection);
    // Opens the column again so that it shows the turned page. The true returned below makes
    // levelTouchBegan stop, and the touch reaches no later step.
    gridFun();
    return true;
}

void GamePlaySceneTravelling::tapDesign(engine::Vec2 p) {
    std::optional<PickedItem> design = designs.itemAt(p);
    if (!design)
        return;
    // The call below runs after this method has returned, so it captures this plain number and not
    // the local optional.
    const int number = design->number;
    playEffect(kSelection);
    gridFunOut();
    playEffect("dress-up/speaking/2.mp3");
    // Raised before the paths part, so designLanded is entered with the flag set whether the wheel
    // flies for 0.5 s or lands at once.
    setWheelFlying(true);
    // Without the sprite there is no flight to end the step, so the design lands immediately and
    // the level goes on.
    if (!flyingWheel) {
        designLanded(number);
        return;
    }
    // The picker's number goes straight into the path: design 4 gives steering/4.png.
    flyingWheel->setTexture(numbered("steering/", number) + ".png");
    flyingWheel->setVisible(true);
    levelNodes::runSequence(flyingWheel, {
                                             engine::MoveTo::create(0.5f, kWheelOnShip),
                                             call([this, number] { designLanded(number); }),
                                         });
}

void GamePlaySceneTravelling::tapTick(engine::Vec2 p) {
    if (!tickEnabled || wheelFlying || !boxContains(tick, p))
        return;
    pauseAt(sceneTimeline, kColourFrame);
    // The tick makes the colour final, so the column can no longer be opened from its button.
    colourEnabled = false;
    playEffect(kSelection);
    tickEnabled = false;
    tick->stopAllActions();
    // Stopping its actions can leave the tick between two sizes, so its full scale is put back
    // before it is hidden.
    tick->setScale(1.0f, 1.0f);
    tick->setVisible(false);
    gridFunOut();
    // The column may have been opened again since the last design, which hid the step buttons:
    // bring them back, or the map button would be armed but out of sight.
    showStepButtons(true);
    playClip(sceneTimeline, "btnBlinks3", true);
    mapEnabled = true;
}

// --- The map ---------------------------------------------------------------------------------

void GamePlaySceneTravelling::tapMapButton(engine::Vec2 p) {
    if (!mapEnabled || !boxContains(stepButtons[3], p))
        return;
    mapEnabled = false;
    pauseAt(sceneTimeline, kMapFrame);
    playEffect(kPopupComes);
    // The steering parts used the same counter, so it goes back to 0 before the first piece is
    // armed. That happens 2.0 s after the tap: 1.0 s of bounce and 1.0 s for mapComes0.
    index = 0;
    levelNodes::runSequence(mapMaking,
                            {
                                bounceIn(kPanelIn),
                                call([this] { playClip(mapTimeline, "mapComes0", false); }),
                                wait(1.0f),
                                call([this] {
                                    playClip(mapTimeline, "mapBlinks0", true);
                                    mapPieceEnabled[0] = true;
                                    playEffect("ship-cleaning/speaking/map-making.mp3");
                                }),
                            });
}

void GamePlaySceneTravelling::tapMapPiece(engine::Vec2 p) {
    if (!armedAt(mapPieceEnabled, index) || !boxContains(nodeAt(mapPieces, index), p))
        return;
    // Disarmed for the second that the mapPlaced clip runs, so one piece cannot be placed twice
    // before mapPieceStep moves on.
    mapPieceEnabled[index] = false;
    playClip(mapTimeline, numbered("mapPlaced", index), false);
    playEffect("ship-cleaning/map-placed.mp3");
    levelNodes::runSequence(mapMaking, {wait(1.0f), call([this] { mapPieceStep(); })});
}

// --- The engine and the rope -----------------------------------------------------------------

void GamePlaySceneTravelling::tapRepairButton(engine::Vec2 p) {
    if (!repairEnabled || !boxContains(stepButtons[4], p))
        return;
    repairEnabled = false;
    pauseAt(sceneTimeline, kRepairFrame);
    playEffect(kPopupComes);
    // Unlike the parts and the map, this step does not reset index. The clip names and the flag
    // are taken from it, so it must already stand at the first gear when repairEnabled is set.
    levelNodes::runSequence(
        repairing,
        {
            bounceIn(kPanelIn),
            call([this] { playClip(repairTimeline, numbered("gearComes", index), false); }),
            wait(1.0f),
            call([this] {
                playClip(repairTimeline, numbered("gearBlinks", index), false);
                // index is read when this call runs, 2.0 s after the tap, and not when the tap is
                // made. It has to stay unchanged in between, or the clips and the armed gear would
                // not match.
                arm(gearEnabled, index);
            }),
        });
}

void GamePlaySceneTravelling::tapGear(engine::Vec2 p) {
    if (!armedAt(gearEnabled, index) || !boxContains(nodeAt(gears, index), p))
        return;
    gearEnabled[index] = false;
    playClip(repairTimeline, numbered("gearAdded", index), false);
    playEffect(kSelection);
    // Leaves one second for the gearAdded clip before gearStep goes on, the same rhythm as the
    // steering parts and the map pieces.
    levelNodes::runSequence(repairing, {wait(1.0f), call([this] { gearStep(); })});
}

void GamePlaySceneTravelling::tapRope(engine::Vec2 p) {
    if (!ropeEnabled || !boxContains(ropeArea, p))
        return;
    // Cleared first, so further taps on the rope during the long clip cannot queue a second
    // finish().
    ropeEnabled = false;
    playEffect(kSelection);
    playClip(sceneTimeline, "goingToIsland", false);
    // The sailing clip gets 10.66 s before finish() is called. The end is timed and not tied to
    // the clip, so a longer clip needs a longer wait.
    levelNodes::runSequence(sceneRoot, {wait(10.66f), call([this] { finish(); })});
}
