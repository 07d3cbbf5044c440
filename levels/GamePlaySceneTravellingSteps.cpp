// Level 10's chains that end each step: the wheel's parts, a chosen design on the wheel, the map
// pieces, the gears and the engine, and the level-complete popup.
#include <cstdlib>
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "levels/GamePlaySceneTravelling.h"
#include "levels/GamePlaySceneTravellingAssets.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

using namespace level10;

// Ends the steps that follow the mirror and starts whatever comes next. partStep, mapPieceStep and
// gearStep each take one finished item, use the shared index to bring the next one, and on the
// last item move on to the following stage. designLanded puts a chosen design on the wheel and
// leaves the colour button open for another choice. A flag is armed inside a delayed callback or
// after the clip has been started, so a tap cannot run ahead of the picture. The root timeline is
// shared too, and its button clips point the player to the next step.
constexpr engine::Vec2 kSteeringOnShip{34.5f, 1.72f};
constexpr engine::Vec2 kFlyingWheelHome{197.42f, 138.07f};
constexpr engine::Vec2 kPanelGone{0, -700};
constexpr int kLastPart = 6;
constexpr int kLastMapPiece = 4;

}  // namespace

// --- The steering wheel ----------------------------------------------------------------------

void GamePlaySceneTravelling::partStep() {
    // Called with index naming the part just placed. From 0 it moves to 1, plays "partComes1", and
    // a second later loops "partAnim1" and arms partEnabled[1]; at 6 no part is left and the wheel
    // is finished.
    restartExplosion();
    if (index >= kLastPart) {
        wheelRepaired();
        return;
    }
    ++index;
    playClip(steeringTimeline, numbered("partComes", index), false);
    // The callback reads index when it runs, not when it is queued, so index must keep its value
    // through this second or the wrong part is armed.
    levelNodes::runSequence(steeringMaking, {
                                                wait(1.0f),
                                                call([this] {
                                                    playClip(steeringTimeline,
                                                             numbered("partAnim", index), true);
                                                    arm(partEnabled, index);
                                                }),
                                            });
}

// index is still 6 when this ends. mapPieceStep needs it back at 0 before the first piece, because
// any value from 4 up goes straight to the finished map.
void GamePlaySceneTravelling::wheelRepaired() {
    playEffect(kCompletion);
    playClip(steeringTimeline, "steeringRepaired", false);
    // The workshop fades, then the mended wheel moves onto the ship.
    auto settle = [this] {
        levelNodes::runSequence(steeringMaking,
                                {
                                    engine::MoveTo::create(0.5f, kSteeringOnShip),
                                    call([this] {
                                        setShown(brokenWheel, false);
                                        playClip(sceneTimeline, "btnBlinks2", true);
                                        colourEnabled = true;
                                        playEffect("ship-cleaning/speaking/when-colour-change.mp3");
                                    }),
                                });
    };
    // The fade ends 1.3 seconds in and the move takes another 0.5, so colourEnabled comes on after
    // about 1.8 seconds. With no workshop node, settle runs at once, so the colour step is still
    // reached.
    if (steeringGrid)
        levelNodes::runSequence(steeringGrid,
                                {wait(0.3f), engine::FadeOut::create(1.0f), call(settle)});
    else
        settle();
}

void GamePlaySceneTravelling::designLanded(int number) {
    setWheelFlying(false);
    restartExplosion();
    playEffect("ship-cleaning/speaking/1.mp3");
    // The number is the design's file number, so 3 loads "steering/3.png".
    if (steeringWheel)
        steeringWheel->setTexture(numbered("steering/", number) + ".png");
    playClip(sceneTimeline, "btnBlinks2", true);
    colourEnabled = true;
    showStepButtons(true);
    // The flying copy is hidden before it jumps back to its start, so the jump is not seen and the
    // next design can fly from the same place.
    if (flyingWheel) {
        flyingWheel->setVisible(false);
        flyingWheel->setPosition(kFlyingWheelHome);
    }
    // Only the first landing brings in the tick. On later designs it is already visible, so it
    // neither bounces again nor has its flag set again.
    if (tick && !tick->isVisible()) {
        tick->setVisible(true);
        ScalingWithBounce(tick);
        tickEnabled = true;
    }
}

// --- The map ---------------------------------------------------------------------------------

void GamePlaySceneTravelling::mapPieceStep() {
    restartExplosion();
    // Pieces run from 0 to 4. Finishing piece 3 makes index 4 and brings the last one; finishing
    // piece 4 falls through to the completed map.
    if (index < kLastMapPiece) {
        ++index;
        playClip(mapTimeline, numbered("mapComes", index), false);
        levelNodes::runSequence(mapMaking, {
                                               wait(1.0f),
                                               call([this] {
                                                   playClip(mapTimeline,
                                                            numbered("mapBlinks", index), true);
                                                   arm(mapPieceEnabled, index);
                                               }),
                                           });
        return;
    }
    playClip(mapTimeline, "mapDone", true);
    // gearStep takes 0 to mean the first gear, so the count left by the map has to be cleared
    // before the repair starts.
    index = 0;
    playClip(sceneTimeline, "mapReady", false);
    levelNodes::runSequence(mapMaking, {
                                           wait(1.0f),
                                           call([this] {
                                               restartExplosion();
                                               playClip(sceneTimeline, "btnBlinks4", true);
                                               repairEnabled = true;
                                               playEffect(kUselessNut);
                                           }),
                                       });
}

// --- The engine ------------------------------------------------------------------------------

void GamePlaySceneTravelling::gearStep() {
    playEffect("ship-cleaning/pick-nuts.mp3");
    restartExplosion();
    // With two gears, any index other than 0 means the second one is in place and the engine is
    // done.
    if (index != 0) {
        engineRepaired();
        return;
    }
    index = 1;
    playClip(repairTimeline, "gearComes1", false);
    levelNodes::runSequence(repairing, {
                                           wait(1.0f),
                                           call([this] {
                                               playClip(repairTimeline, "gearBlinks1", false);
                                               gearEnabled[1] = true;
                                           }),
                                       });
}

void GamePlaySceneTravelling::engineRepaired() {
    playClip(repairTimeline, "repaired", false);
    // Counted from the call, the panel starts to leave at 7 seconds and is gone at 8, when the
    // story popup opens. The rope is armed at 13, so it cannot be pulled before the popup has had
    // its 5 seconds.
    levelNodes::runSequence(
        repairing, {
                       wait(7.0f),
                       engine::EaseBackIn::create(engine::MoveTo::create(1.0f, kPanelGone)),
                       call([this] { openStoryPopup("popupSounds/traveling/popup.mp3"); }),
                       wait(5.0f),
                       call([this] {
                           playEffect("ship-cleaning/speaking/start-ship.mp3");
                           playClip(sceneTimeline, "clickRope", false);
                           ropeEnabled = true;
                       }),
                   });
}

// --- The end ---------------------------------------------------------------------------------

void GamePlaySceneTravelling::finish() {
    restartExplosion();
    playEffect(kCompletion);
    LevelUp* popup = LevelUp::createLevelUp(nullptr, this, frameConfig().levelNumber);
    // The popup may be null. The sounds and the explosion still play then, and only the calls on
    // the popup are skipped.
    if (popup) {
        addChild(popup, 20);
        popup->hideNext();
    }
    if (homeButton)
        homeButton->setScale(0);
    // lrand48 never returns a negative number, so the remainder is 0, 1 or 2 and picks one of
    // three files.
    playEffect("sounds/expressions/" + std::to_string(lrand48() % 3) + ".mp3");
    restartExplosion();
    if (popup)
        popup->showLevel();
}
