// Level 4's first three phases: the water wakes the boy, the towel wipes the two puddles, and
// the table is set up on two stands, given a design and finished with the third stand.
#include <string>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneSandalForgot.h"
#include "levels/frame/LevelTweaks.h"
#include "levels/frame/SharedLevelSounds.h"
#include "toolkit/LevelNodes.h"

using levelNodes::boxesIntersect;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::setShown;
using levelNodes::wait;
using levelTweaks::pauseAt;
using storySounds::kCompletion;
using storySounds::kPopupComes;
using storySounds::kSelection;

namespace {

// Both ways a stroke can end, a dry puddle and a towel let go, send the towel to this same point.
constexpr engine::Vec2 kTowelHome{306.92f, 89.45f};
// A puddle is dry once its opacity has fallen below this.
constexpr int kPuddleDry = 21;

}  // namespace

// --- Phase 1: wake-up ------------------------------------------------------------------------

void GamePlaySceneSandalForgot::pourWater() {
    // The steps run on the scene as one sequence, so the waits add up: the water sound starts at
    // 0.5 s, the boy wakes at 2.0 s, he is back in his normal clip at 5.0 s, and item 1 can be
    // tapped at 6.0 s.
    playEffect(kSelection);
    pauseAt(sceneTimeline, 40);
    playClip(sceneTimeline, "WaterItemWorking1", false);
    waterReady = false;
    runSequence(this, {
                          wait(0.5f),
                          call([this] { playEffect("bride-come/water-cloth-drop.mp3", true); }),
                          wait(1.5f),
                          call([this] {
                              // Ends the water sound started 1.5 s earlier. This has to come
                              // before the two effects below, because after them it would cut
                              // those off as well.
                              stopAllEffect();
                              playEffect(kPopupComes);
                              playClip(boyTimeline, "WalkAni", false);
                              playEffect("bride-come/speaking/when-water-drop-on-boy.mp3");
                              setShown(sleepNode, false);
                          }),
                          wait(3.0f),
                          call([this] {
                              playClip(boyTimeline, "NormalAni", true);
                              restartExplosion();
                          }),
                          wait(1.0f),
                          call([this] {
                              // The attract clip and the flag go together: the item starts to
                              // blink at the moment a tap on it begins to count.
                              playClip(sceneTimeline, "itemAni1", true);
                              itemReady[1] = true;
                          }),
                      });
}

// Plays the coming clip at once and, one second later, starts the blinking clip and sets the flag.
// The flag is captured by reference and written after this method has returned, so callers must
// pass a member such as towelReady, not a local. The clip name is kept as a bare pointer and must
// live as long, which a string literal does.
void GamePlaySceneSandalForgot::openItem(int item, int frame, engine::Timeline* comingOn,
                                         const char* coming, engine::Timeline* blinksOn,
                                         const char* blinks, bool& ready) {
    playEffect(kSelection);
    // Pausing comes before the coming clip because both can concern the same timeline, as in
    // tapItem1; the other way round, the new clip would be halted.
    pauseAt(sceneTimeline, frame);
    playClip(comingOn, coming, false);
    itemReady[item] = false;
    runSequence(this, {wait(1.0f), call([blinksOn, blinks, &ready] {
                           playClip(blinksOn, blinks, true);
                           ready = true;
                       })});
}

void GamePlaySceneSandalForgot::tapItem1() {
    openItem(1, 250, sceneTimeline, "WaterItem2Coming", sceneTimeline, "WaterItemAni2", towelReady);
}

// --- Phase 2: the floor ----------------------------------------------------------------------

void GamePlaySceneSandalForgot::takeTowel(bool secondPuddle) {
    takeTool(waterItems[2]);
    // The two pick-ups differ in the frame the scene is held at, 490 or 340, and in sound: only
    // the first puddle gets the selection effect. Exactly one wiping flag is set, naming the
    // puddle being worked on.
    if (secondPuddle) {
        pauseAt(sceneTimeline, 490);
        showHandOver(floorWaters[2]);
        wipingFloor2 = true;
        return;
    }
    playEffect(kSelection);
    pauseAt(sceneTimeline, 340);
    showHandOver(floorWaters[1]);
    wipingFloor1 = true;
}

// Each call that finds the towel over the puddle takes one step off its opacity, so the wiping is
// measured in moves and not in time. From a full 255, 235 calls bring it down to 20, and the next
// one finds it below kPuddleDry and finishes the puddle.
void GamePlaySceneSandalForgot::wipePuddle(engine::Vec2 p, int puddle) {
    engine::Node* towel = waterItems[2];
    engine::Node* water = floorWaters[puddle];
    // puddleDry uses the water node without a test of its own and relies on this one.
    if (!towel || !water)
        return;
    // The towel moves first, so that it follows the finger off the puddle too and the overlap is
    // tested at its new place.
    towel->setPosition(p);
    // Off the puddle nothing changes; the wiping sound goes on until the towel is let go.
    if (!boxesIntersect(towel, water))
        return;
    startRubSound("bride-come/water-clean.mp3", handPointer);
    if (water->opacity() >= kPuddleDry) {
        countRubMove();
        // The subtraction is done as int and narrowed back. It cannot wrap below zero, since this
        // branch needs an opacity of at least 21.
        water->setOpacity(static_cast<std::uint8_t>(water->opacity() - 1));
        return;
    }
    puddleDry(puddle);
}

// Finishes a puddle in the middle of the drag, without waiting for the finger to lift: the towel's
// ready flag and the wiping flag are both cleared here, and the story goes on by itself.
void GamePlaySceneSandalForgot::puddleDry(int puddle) {
    endRub();
    engine::Node* water = floorWaters[puddle];
    water->setOpacity(0);
    water->setVisible(false);
    // The empty callback means no attract clip follows, unlike in releaseTowel, because the towel
    // has done its work on this puddle.
    sendToolHome(waterItems[2], kTowelHome, 0.3f, {});
    if (puddle == 1) {
        towelReady = false;
        wipingFloor1 = false;
        // The first wait equals the 0.3 s given to the towel's return. The towel drops in again at
        // 1.3 s and can be taken for the second puddle at 4.3 s.
        runSequence(this, {
                              wait(0.3f),
                              call([this] { restartExplosion(); }),
                              wait(1.0f),
                              call([this] { playClip(sceneTimeline, "TowalDroping", false); }),
                              wait(3.0f),
                              call([this] {
                                  playClip(sceneTimeline, "WaterItemAniAgian", true);
                                  towelAgainReady = true;
                              }),
                          });
        return;
    }
    towelAgainReady = false;
    wipingFloor2 = false;
    // After the second puddle the water things are cleared away at 1.3 s, and at 3.3 s item 2
    // becomes ready, which is the way into the table phase through tapItem2.
    runSequence(this, {
                          wait(0.3f),
                          call([this] { restartExplosion(); }),
                          wait(1.0f),
                          call([this] { playClip(sceneTimeline, "RemoveWaterItem", false); }),
                          wait(2.0f),
                          call([this] {
                              playClip(sceneTimeline, "itemAni2", true);
                              itemReady[2] = true;
                          }),
                      });
}

void GamePlaySceneSandalForgot::releaseTowel(int puddle) {
    // The sound flag is cleared together with the sound itself, so that it does not stay set for a
    // sound that has ended.
    rubSoundOn = false;
    stopAllEffect();
    if (puddle == 1)
        wipingFloor1 = false;
    else
        wipingFloor2 = false;
    setShown(handPointer, false);
    // The puddle keeps the opacity it has reached, and the towel stays ready.
    std::string attract = puddle == 1 ? "WaterItemAni2" : "WaterItemAniAgian";
    // The clip name is copied into the callback, which runs after this method has returned. It is
    // the same clip that announced the towel for this puddle.
    sendToolHome(waterItems[2], kTowelHome, 0.3f,
                 [this, attract] { playClip(sceneTimeline, attract, false); });
}

// --- Phase 3: the table ----------------------------------------------------------------------

void GamePlaySceneSandalForgot::tapItem2() {
    playEffect(kSelection);
    // The hand is placed now but shown only a second later, when stand 1 starts to accept taps.
    if (handPointer)
        handPointer->setPosition(353, 431);
    if (sceneTimeline)
        sceneTimeline->pause();
    playClip(sceneTimeline, "TableBgcoming", false);
    playEffect("bride-come/speaking/table-making-start.mp3");
    itemReady[2] = false;
    runSequence(this, {wait(1.0f), call([this] {
                           restartExplosion();
                           setShown(handPointer, true);
                           standReady[1] = true;
                       })});
}

// The hand is hidden before it moves to the next stand, so it is not seen jumping. It comes back
// two seconds later, together with the flag for stand 2.
void GamePlaySceneSandalForgot::tapStand1() {
    playEffect(kPopupComes);
    setShown(handPointer, false);
    if (handPointer)
        handPointer->setPosition(615, 431);
    playClip(tableTimeline, "tablestand1", false);
    standReady[1] = false;
    runSequence(this, {wait(2.0f), call([this] {
                           setShown(handPointer, true);
                           standReady[2] = true;
                       })});
}

void GamePlaySceneSandalForgot::tapStand2() {
    playEffect(kPopupComes);
    setShown(handPointer, false);
    if (handPointer)
        handPointer->setPosition(615, 431);
    playClip(tableTimeline, "tablestand2", false);
    standReady[2] = false;
    // The burst comes at 2.0 s and the design grid at 3.0 s. The cells accept taps from 4.0 s, all
    // at once, after the grid has had a second to come in.
    runSequence(this, {
                          wait(2.0f),
                          call([this] { restartExplosion(); }),
                          wait(1.0f),
                          call([this] { playClip(tableTimeline, "DesignGridComing", false); }),
                          wait(1.0f),
                          call([this] { designReady.fill(true); }),
                      });
}

void GamePlaySceneSandalForgot::chooseDesign(int design) {
    // The cells stay ready: each design tried replaces the one before.
    playEffect(kCompletion);
    // The number goes straight into the file name, so design 3 loads Brindle/3.png.
    if (tableNode) {
        tableNode->setVisible(true);
        tableNode->setTexture("Brindle/" + std::to_string(design) + ".png");
    }
    restartExplosion();
    // Stand 3 is armed here and not by a timer, so the table cannot be finished before a design
    // has been chosen. Later choices merely set the flag again.
    standReady[3] = true;
}

void GamePlaySceneSandalForgot::tapStand3() {
    playEffect(kPopupComes);
    playClip(tableTimeline, "Out", false);
    // The cells must be switched off along with stand 3: a further choice would change the
    // finished table and, through chooseDesign, arm the stand again.
    designReady.fill(false);
    standReady[3] = false;
    // Burst at 1.0 s, the next background at 2.0 s, and item 3 ready at 3.5 s.
    runSequence(this, {
                          wait(1.0f),
                          call([this] {
                              restartExplosion();
                              if (handPointer)
                                  handPointer->setPosition(496, 462);
                          }),
                          wait(1.0f),
                          call([this] {
                              playClip(sceneTimeline, "CakeMakingBgComing", false);
                              playEffect(kPopupComes);
                          }),
                          wait(1.5f),
                          call([this] {
                              playClip(sceneTimeline, "itemAni3", true);
                              itemReady[3] = true;
                          }),
                      });
}
