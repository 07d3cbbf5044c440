// Level 1's tooth brushing and glass of water, the juice and the three foods, and the letter
// with the end of the level.
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneFirst.h"
#include "levels/GamePlaySceneFirstAssets.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;
using levelNodes::wait;
using Level = GamePlaySceneFirst;

namespace {

using namespace level1;

// Both ends of a brushing stroke, putBrushDown and finishBrushing, send the brush back to this
// point through moveBrushHome.
constexpr engine::Vec2 kBrushRest{173.9f, 87.82f};
// Shorter than the one second finishBrushing waits before it arms the glass, so the brush has come
// to rest by then.
constexpr float kBrushHomeSeconds = 0.5f;
// The frame of the stage's timeline that holds the brush still while it is in the hand.
constexpr int kBrushInHandFrame = 400;
// The teeth are clean once the opacity of "rect" has come down below this.
constexpr int kCleanTeethOpacity = 31;
// Place and size that changeDress gives the girl node when it takes over from the girl in the red
// dress.
constexpr engine::Vec2 kGirlAtTheEnd{646.17f, 306};
constexpr float kGirlScaleAtTheEnd = 0.25f;

// One food's step: the flag that arms it, the clip its tap plays, and the flag and hint it hands
// on to. The flags are pointers to members, so the table itself holds no state and is read and
// written through this->*.
struct Food {
    bool Level::*flag;
    const char* eatClip;
    bool Level::*next;     // null for the last food
    const char* nextHint;  // the next food's hint clip
};

// Rows stand in the order of the foods nodes, because testBreakfast uses one index for both; foods
// must not hold more nodes than there are rows here. Each row's next is the flag of the row below
// it, which makes the three a chain.
const Food kFoods[] = {
    {&Level::food1Ready, "eat1", &Level::food2Ready, "eat2Anim"},
    {&Level::food2Ready, "eat2", &Level::food3Ready, "eat3Anim"},
    {&Level::food3Ready, "eat3", nullptr, nullptr},
};

// Lets pickUpBrush stop the return alone and leave other actions on the brush running.
constexpr int kBrushHomeTag = 4101;

// Starts the glide and returns at once; the brush is still under way when the caller goes on. A
// missing brush is skipped.
void moveBrushHome(engine::Node* brush) {
    if (!brush)
        return;
    engine::Action* home = engine::MoveTo::create(kBrushHomeSeconds, kBrushRest);
    home->setTag(kBrushHomeTag);
    brush->runAction(home);
}

}  // namespace

// --- Step tests ------------------------------------------------------------------------------

void GamePlaySceneFirst::testBathroom(engine::Vec2 p) {
    // The three flags take turns. tapTube clears tubeReady three seconds before brushReady is set,
    // and glassReady follows one second after brushReady is cleared, so one touch does not set off
    // two of these steps.
    if (tubeReady && levelNodes::boxContains(tube, p))
        tapTube();
    if (brushReady && levelNodes::boxContains(brush, p))
        pickUpBrush();
    if (glassReady && levelNodes::boxContains(glass, p))
        tapGlass();
}

void GamePlaySceneFirst::testBreakfast(engine::Vec2 p) {
    // The juice and the foods pass the turn on in delayed calls, so the touch that takes one of
    // them cannot also take the next, even where their boxes overlap.
    if (juiceReady && levelNodes::boxContains(glassUpperPart, p))
        tapJuice();
    for (int i = 0; i < static_cast<int>(foods.size()); ++i)
        if (this->*kFoods[i].flag && levelNodes::boxContains(foods[i], p))
            tapFood(i);
    if (letterReady && levelNodes::boxContains(letterFairy, p))
        tapLetter();
}

// --- Tooth brushing --------------------------------------------------------------------------

void GamePlaySceneFirst::tapTube() {
    // The tap disarms the tube first, then a chain of 1.0 + 2.0 seconds plays the paste clip and
    // arms the brush, so a second tap in those three seconds does nothing.
    playEffect(kItemsOnPlace);
    tubeReady = false;
    playClip(sceneTimeline, "openCap", false);
    levelNodes::runSequence(this,
                            {
                                wait(1.0f),
                                call([this] { playClip(sceneTimeline, "pasteOnBrush", false); }),
                                wait(2.0f),
                                call([this] {
                                    brushReady = true;
                                    playClip(sceneTimeline, "brushAnim", true);
                                }),
                            });
}

void GamePlaySceneFirst::pickUpBrush() {
    // brushReady stays set: the brush can be picked up again after it was put down.
    playEffect(kItemsOnPlace);
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(kBrushInHandFrame);
    // Marks the brush as held; putBrushDown and finishBrushing are the two places here that clear
    // it.
    brushing = true;
    // Taken again on its way back: the finger has it now, not the return.
    if (brush)
        brush->stopActionByTag(kBrushHomeTag);
    playClip(girlRedDressTimeline, "brushMouthAnim", false);
}

// One step of brushing for the finger at q. The brush follows each call, but only a call that
// finds it over the teeth counts. The opacity of teethRect is the progress counter: starting from
// 255, 225 such calls bring it down to 30, and the next one finishes the step.
void GamePlaySceneFirst::brushTeeth(engine::Vec2 q) {
    if (!brush)
        return;
    brush->setPosition(q);
    if (!levelNodes::boxesIntersect(brush, teethRect))
        return;
    setShown(teethParticle, true);
    // Without this flag every call over the teeth would start the sound once more on top of
    // itself.
    if (!brushSoundPlayed) {
        brushSoundPlayed = true;
        playEffect("first-level-invitation/teeth-brush.mp3", true);
    }
    // Tested before the subtraction, and left with a return: finishBrushing sets the opacity back
    // to 255, and falling through would take one off it again.
    if (teethRect->opacity() < kCleanTeethOpacity) {
        finishBrushing();
        return;
    }
    teethRect->setOpacity(teethRect->opacity() - 1);
    // The paste fades at the same pace as the teeth's cover; the test keeps its opacity from going
    // below zero.
    if (paste2 && paste2->opacity() > 0)
        paste2->setOpacity(paste2->opacity() - 1);
}

// Ends the step for good, where putBrushDown only pauses it: clearing brushReady means the brush
// can't be picked up again, and the sound that putBrushDown leaves running is stopped here.
void GamePlaySceneFirst::finishBrushing() {
    stopAllEffect();
    playClip(girlRedDressTimeline, kBreath, true);
    moveBrushHome(brush);
    setShown(teethParticle, false);
    brushReady = false;
    brushing = false;
    // The fade used this opacity as its counter, so it is returned to full once the count is over.
    if (teethRect)
        teethRect->setOpacity(255);
    levelNodes::runSequence(
        this, {
                  wait(1.0f),
                  call([this] {
                      // Armed in the delayed call, not above, so that the touch that finished the
                      // teeth can't take the glass as well.
                      glassReady = true;
                      playClip(sceneTimeline, "glassAnim", true);
                      playEffect("first-level-invitation/speaking/water-in-mouth.mp3");
                  }),
              });
}

// Pauses the brushing. The opacity of teethRect is left as it is, so progress is kept: teeth
// brushed down to 100 go on from 100 when the brush is taken again.
void GamePlaySceneFirst::putBrushDown() {
    // The brushing sound goes on: it plays once per visit.
    playClip(girlRedDressTimeline, kBreath, true);
    playClip(sceneTimeline, "brushAnim", true);
    brushing = false;
    setShown(teethParticle, false);
    moveBrushHome(brush);
}

// Runs two chains side by side, one for the water drops and one for the girl and the stage. The
// second takes 1.0 + 1.2 + 1.2 + 2.0 + 2.0 = 7.4 seconds from the tap until the milk is armed.
void GamePlaySceneFirst::tapGlass() {
    playEffect(kDoorOpens);
    glassReady = false;
    playClip(sceneTimeline, "glassWorking", false);
    levelNodes::runSequence(
        this, {
                  wait(0.6f),
                  call([this] { playEffect("first-level-invitation/water-drop.mp3", true); }),
                  wait(1.66f),
                  call([this] { stopAllEffect(); }),
              });
    levelNodes::runSequence(
        this, {
                  wait(1.0f),
                  call([this] {
                      playClip(girlRedDressTimeline, "waterMouthAnim", false);
                      playEffect("first-level-invitation/water-guggling.mp3", true);
                  }),
                  wait(1.2f),
                  call([this] { playClip(girlRedDressTimeline, "waterMouthAnim", false); }),
                  wait(1.2f),
                  call([this] {
                      stopAllEffect();
                      playClip(girlRedDressTimeline, kBreath, false);
                      playClip(sceneTimeline, "part3Come", false);
                  }),
                  wait(2.0f),
                  call([this] {
                      playEffect(kFairyComes);
                      playClip(part3Timeline, kFairyComeClip, false);
                      playClip(fairy3Timeline, kFlying, true);
                  }),
                  wait(2.0f),
                  call([this] {
                      // Hands the level over to the juice machine: testThirdMachine waits for this
                      // flag.
                      milkReady = true;
                      playClip(part3Timeline, "milkAnim", true);
                      playEffect("first-level-invitation/speaking/when-food-items-come.mp3");
                  }),
              });
}

// --- Breakfast -------------------------------------------------------------------------------

void GamePlaySceneFirst::tapJuice() {
    // The drinking sound has its own chain, from 0.6 to 2.6 seconds, so that its times can be
    // changed without moving the girl's clips, which run from 1.33 to 3.66 seconds.
    playEffect(kSelection);
    levelNodes::runSequence(
        this, {
                  wait(0.6f),
                  call([this] { playEffect("first-level-invitation/drink.mp3", true); }),
                  wait(2.0f),
                  call([this] { stopAllEffect(); }),
              });
    juiceReady = false;
    playClip(sceneTimeline, "juiceDrinking", false);
    levelNodes::runSequence(this,
                            {
                                wait(1.33f),
                                call([this] { playClip(girlRedDressTimeline, "eatAnim", true); }),
                                wait(2.33f),
                                call([this] {
                                    playClip(girlRedDressTimeline, kBreath, true);
                                    // Starts the chain in kFoods. The first food's hint is played
                                    // here because a row names only the hint of the food after it.
                                    food1Ready = true;
                                    playClip(sceneTimeline, "eat1Anim", true);
                                    restartExplosion();
                                }),
                            });
}

// Runs one row of kFoods; index must be within the table. The food is disarmed at the tap and its
// successor armed two seconds later, so taps in between have no effect.
void GamePlaySceneFirst::tapFood(int index) {
    // A reference to a row of a static table, so the delayed call below may keep it after this
    // method has returned.
    const Food& food = kFoods[index];
    playEffect(kSelection);
    levelNodes::runSequence(
        this, {
                  wait(1.0f),
                  call([this] { playEffect("first-level-invitation/eating-sound (1).mp3", true); }),
                  wait(1.0f),
                  call([this] { stopAllEffect(); }),
              });
    this->*food.flag = false;
    playClip(sceneTimeline, food.eatClip, false);
    levelNodes::runSequence(this,
                            {
                                wait(1.0f),
                                call([this] { playClip(girlRedDressTimeline, "eatAnim", true); }),
                                wait(1.0f),
                                call([this, &food] {
                                    playClip(girlRedDressTimeline, kBreath, true);
                                    // A null next marks the last food. For index 0 this sets
                                    // food2Ready and loops "eat2Anim"; for index 2 it brings the
                                    // letter instead.
                                    if (food.next) {
                                        this->*food.next = true;
                                        playClip(sceneTimeline, food.nextHint, true);
                                    } else {
                                        bringLetterFairy();
                                    }
                                    restartExplosion();
                                }),
                            });
}

// The letter can be tapped 1.0 + 2.0 + 2.0 = 5 seconds after the last food is eaten, when both
// clips have been started and the hand points at it.
void GamePlaySceneFirst::bringLetterFairy() {
    levelNodes::runSequence(this,
                            {
                                wait(1.0f),
                                call([this] { playClip(sceneTimeline, "lastPartCome", false); }),
                                wait(2.0f),
                                call([this] {
                                    playEffect(kFairyComes);
                                    playClip(sceneTimeline, "fairyComeWithLetter", false);
                                }),
                                wait(2.0f),
                                call([this] {
                                    letterReady = true;
                                    showShakingHand(handPointingBag, 0, 5);
                                }),
                            });
}

// --- The letter and the end ------------------------------------------------------------------

void GamePlaySceneFirst::tapLetter() {
    playEffect("first-level-invitation/speaking/when-she got-letter.mp3");
    setShown(handPointingBag, false);
    playEffect(kDoorOpens);
    // The ending below does not arm this again, so further taps on the letter can't start a second
    // ending over the first.
    letterReady = false;

    // The whole ending is one chain, and each wait counts from the call before it. From the tap
    // the story popups open at 14.3 and 20.3 seconds, the wand moves at 31.63, the dress changes
    // at 34.29 and the level is completed at 37.79. Changing one wait shifts everything after it.
    levelNodes::runSequence(
        this, {
                  call([this] {
                      levelNodes::restartParticles(shineParticle);
                      setShown(letterBox1, true);
                      setShown(letterBox2, false);
                      playEffect(kCompletion);
                      restartExplosion();
                  }),
                  wait(1.0f),
                  call([this] {
                      playClip(sceneTimeline, "popupCome", false);
                      // A chain of its own, so that this second of delay does not push back the
                      // 11.8 seconds that follow in the main chain.
                      levelNodes::runSequence(
                          this, {wait(1.0f), call([this] { playEffect("sound.mp3"); })});
                  }),
                  wait(11.8f),
                  call([this] {
                      setShown(letterBox1, false);
                      setShown(letterRope, false);
                      setShown(magicStick, true);
                      setShown(magicParticle, true);
                  }),
                  wait(1.5f),
                  call([this] {
                      openStoryPopup(popup1Timeline, "popupSounds/girl-hut-scene/popups (2).mp3");
                  }),
                  wait(6.0f),
                  call([this] {
                      openStoryPopup(popup2Timeline, "popupSounds/girl-hut-scene/popups (1).mp3");
                  }),
                  wait(11.33f),
                  call([this] {
                      playClip(letterFairyTimeline, "wand", false);
                      // Started 2.66 seconds before changeDress, so the particles are already
                      // running when the girls are swapped.
                      setShown(dressParticle, true);
                      levelNodes::restartParticles(dressParticle);
                  }),
                  wait(2.66f),
                  call([this] { changeDress(); }),
                  wait(1.0f),
                  call([this] {
                      playEffect(kCompletion);
                      restartExplosion();
                  }),
                  wait(2.5f),
                  call([this] { showLevelComplete(); }),
              });
}

// The two dresses are two separate nodes, and the change hides one and shows the other. With no
// girl node the red dress still goes, but nothing takes its place.
void GamePlaySceneFirst::changeDress() {
    setShown(girlRedDress, false);
    if (!girl)
        return;
    girl->setVisible(true);
    // Size and place are set in the same call that shows her, so no frame is drawn with her at her
    // old ones.
    girl->setScale(kGirlScaleAtTheEnd);
    girl->setPosition(kGirlAtTheEnd);
}
