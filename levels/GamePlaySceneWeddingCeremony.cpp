// Level 8 from the rose petals on: the ceremony, the guitar strings, the rings, the cracker's
// pop, the camera, the kiss and the level-complete popup.
#include <cstdlib>
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "levels/GamePlaySceneWedding.h"
#include "levels/GamePlaySceneWeddingAssets.h"
#include "toolkit/LevelNodes.h"

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

using namespace level8;

// Plays the second half of level 8 as timed sequences that hand over to the player and back. A
// stage plays its clips and speech, then raises a flag; the tap handler for that flag lowers it,
// plays the answer and schedules the next stage. The strings and the rings share `index`, which
// picks the clip, the flag and the node to hit, so it must name the right item before a flag goes
// up. Control runs from startCeremony() through strings, rings, cracker, focus and shutter to
// finish(), and each stage relies on the state the one before it left.
constexpr engine::Vec2 kCrackerGone{-200, 480};
constexpr engine::Vec2 kPointerAtLens{695.22f, 347.36f};
// The resting place of both the ring panel and the camera: the two are slid to the same point, in
// different phases.
constexpr engine::Vec2 kPanelIn{0, 0};
constexpr engine::Vec2 kPanelGone{0, -700};

// Subscripted directly by `index`, so the entries stand in string order: index 0 plays "(1)" and
// index 2 plays "(3)".
const char* const kStringSounds[] = {
    "marriage-scene/guitar-wiresok (1).mp3",
    "marriage-scene/guitar-wiresok (2).mp3",
    "marriage-scene/guitar-wiresok (3).mp3",
};

// Clip names end in the zero-based index with no padding, so numbered("stringComes", 1) gives
// "stringComes1".
std::string numbered(const char* clip, int n) {
    return clip + std::to_string(n);
}

}  // namespace

// --- The ceremony ----------------------------------------------------------------------------

void GamePlaySceneWedding::startCeremony() {
    // Runs on the petals: about 33 s from the tap to the first string. The story popups are,
    // in order of appearance, "popup3", "popup4", "popup1" and "popup2".
    auto popup = [this](int number, const char* sound) {
        // Popup numbers count from 1 and the array from 0, so "popup3" is popupTimelines[2].
        return call([this, number, sound] { openStoryPopup(popupTimelines[number - 1], sound); });
    };
    // One sequence carries the whole story, so each wait counts from the end of the step before it
    // and changing one moves everything after it. "copuleComes", for instance, starts at 3 + 3 +
    // 1.33 = 7.33 s.
    levelNodes::runSequence(petals,
                            {
                                wait(3.0f),
                                engine::FadeTo::create(3.0f, 255),
                                call([this] {
                                    restartExplosion();
                                    // The petals stop falling while the family and the couple
                                    // enter; they are started again after the last story popup.
                                    if (roseFalling)
                                        roseFalling->stopSystem();
                                    playClip(sceneTimeline, "fatherComes", false);
                                }),
                                wait(1.33f),
                                call([this] {
                                    restartExplosion();
                                    playClip(sceneTimeline, "copuleComes", false);
                                }),
                                wait(1.66f),
                                call([this] {
                                    restartExplosion();
                                    playEffect("marriage-scene/speaking/when-bride-groom-come.mp3");
                                    playClip(sceneTimeline, "ComeForward", false);
                                    playClip(coupleTimeline, "walking", false);
                                }),
                                wait(3.33f),
                                popup(3, "popupSounds/wedding-day/speaking/popup (2).mp3"),
                                wait(4.33f),
                                popup(4, "popupSounds/wedding-day/speaking/popup (3).mp3"),
                                wait(3.33f),
                                popup(1, "popupSounds/wedding-day/speaking/popup (4).mp3"),
                                wait(4.33f),
                                popup(2, "popupSounds/wedding-day/speaking/popup (1).mp3"),
                                wait(3.33f),
                                call([this] {
                                    // The couple stay on this clip through the strings, the rings
                                    // and the cracker, until kiss() plays another on the same
                                    // timeline.
                                    playClip(coupleTimeline, "happiness", true);
                                    levelNodes::restartParticles(roseFalling);
                                }),
                                wait(2.0f),
                                call([this] {
                                    playClip(sceneTimeline, "gutarGirlComes", false);
                                    playEffect(kPopupComes);
                                }),
                                wait(1.0f),
                                call([this] {
                                    restartExplosion();
                                    playEffect(kPopupComes);
                                    playClip(guitarTimeline, "stringComes0", false);
                                }),
                                wait(1.0f),
                                call([this] {
                                    playClip(guitarTimeline, "stringBlinks0", true);
                                    // Armed only after "stringComes0" has had its second to play.
                                    // tapString() reads the flag at `index`, so the first string
                                    // answers only if `index` is 0 by now.
                                    stringEnabled[0] = true;
                                }),
                            });
}

// --- The guitar strings ----------------------------------------------------------------------

void GamePlaySceneWedding::tapString(engine::Vec2 p) {
    // The flag is tested before the box, so a string that is still arriving, or has already been
    // played, ignores taps. The test also keeps an out-of-range `index` away from the plain
    // subscripts below.
    if (!armedAt(stringEnabled, index) || !boxContains(nodeAt(strings, index), p))
        return;
    // Lowered before the one-second wait: a second tap in that time would schedule stringStep()
    // twice and move `index` on by two.
    stringEnabled[index] = false;
    playClip(guitarTimeline, numbered("stringApplies", index), false);
    playEffect(kStringSounds[index]);
    levelNodes::runSequence(guitar, {wait(1.0f), call([this] { stringStep(); })});
}

// Runs one second after a string is tapped, and either brings the next string or, after the third,
// hands the guitar to the girl and goes on to the rings.
void GamePlaySceneWedding::stringStep() {
    restartExplosion();
    // `index` still names the string just played. After string 0 it becomes 1, "stringComes1"
    // plays and stringEnabled[1] goes up a second later; after string 2 it stays 2 and the code
    // falls through to the guitar scene.
    if (index < 2) {
        ++index;
        playClip(guitarTimeline, numbered("stringComes", index), false);
        levelNodes::runSequence(this, {
                                          wait(1.0f),
                                          call([this] {
                                              playClip(guitarTimeline,
                                                       numbered("stringBlinks", index), true);
                                              // The lambda reads `index` when it runs, not when it
                                              // is made. That is sound because no string is armed
                                              // during the wait, so no tap can move `index` on.
                                              stringEnabled[index] = true;
                                          }),
                                      });
        return;
    }
    levelNodes::runSequence(
        this, {
                  wait(0.3f),
                  call([this] {
                      playEffect("marriage-scene/speaking/when-girl-pick-guitar.mp3");
                      playClip(sceneTimeline, "guitarGoesInHand", false);
                  }),
                  wait(1.0f),
                  call([this] { playClip(guitarGirlTimeline, "playingGuitar", true); }),
                  wait(0.3f),
                  call([this] { bringRingExchange(); }),
              });
}

// --- The rings -------------------------------------------------------------------------------

void GamePlaySceneWedding::bringRingExchange() {
    // The panel has to arrive first: the callbacks that play the groom's ring and arm it are later
    // steps of the same sequence, so no ring can be tapped while it slides in.
    levelNodes::runSequence(ringExchange,
                            {
                                engine::EaseBackOut::create(engine::MoveTo::create(1.0f, kPanelIn)),
                                call([this] {
                                    // The strings leave `index` at 2. Without this reset tapRing()
                                    // would test slot 2 and the ring armed below as slot 0 would
                                    // never answer.
                                    index = 0;
                                    playClip(ringTimeline, "ringComes0", false);
                                    playEffect("marriage-scene/speaking/groom-ring.mp3");
                                }),
                                wait(1.0f),
                                call([this] {
                                    playClip(ringTimeline, "ringBlinks0", true);
                                    ringEnabled[0] = true;
                                }),
                            });
}

// Works like tapString(): one tap per armed ring, and the flag goes down at once so that
// ringStep() is scheduled a single time.
void GamePlaySceneWedding::tapRing(engine::Vec2 p) {
    if (!armedAt(ringEnabled, index) || !boxContains(nodeAt(rings, index), p))
        return;
    ringEnabled[index] = false;
    playClip(ringTimeline, numbered("ringGoesOnHand", index), false);
    playEffect("marriage-scene/ring-wear.mp3");
    // Two seconds let "ringGoesOnHand0" or "ringGoesOnHand1" play before ringStep() puts another
    // clip on the same timeline.
    levelNodes::runSequence(ringExchange, {wait(2.0f), call([this] { ringStep(); })});
}

void GamePlaySceneWedding::ringStep() {
    restartExplosion();
    if (index == 0) {
        // Moved on at once, though ringEnabled[1] goes up only 1.33 + 1.0 = 2.33 s later; until
        // then tapRing() finds the flag down and ignores taps.
        index = 1;
        playClip(ringTimeline, "otherHandComes", false);
        levelNodes::runSequence(ringExchange,
                                {
                                    wait(1.33f),
                                    call([this] {
                                        playClip(ringTimeline, "ringComes1", false);
                                        playEffect("marriage-scene/speaking/bride-ring.mp3");
                                    }),
                                    wait(1.0f),
                                    call([this] {
                                        playClip(ringTimeline, "ringBlinks1", true);
                                        ringEnabled[1] = true;
                                    }),
                                });
        return;
    }
    // Reached with `index` at 1, after the bride's ring. The panel must be out of the way before
    // the cracker comes in, so the cracker's clip waits for the end of the move.
    levelNodes::runSequence(
        ringExchange, {
                          wait(0.5f),
                          engine::EaseBackIn::create(engine::MoveTo::create(1.0f, kPanelGone)),
                          call([this] {
                              playClip(sceneTimeline, "crackerComesIn", false);
                              playEffect("marriage-scene/speaking/when-sparkles-show.mp3");
                          }),
                          wait(1.0f),
                          call([this] {
                              playClip(sceneTimeline, "crackerBlinks", true);
                              // Raised last, a second after the cracker starts to come in, so that
                              // it cannot be used while still on its way.
                              crackerEnabled = true;
                          }),
                      });
}

// --- The cracker's pop and the camera --------------------------------------------------------

void GamePlaySceneWedding::crackerPopped() {
    // The cracker's flags are cleared before its two-second exit, not after it, so it is already
    // disarmed while it moves away.
    crackerEnabled = false;
    busy = false;
    crackerSoundStarted = false;
    // Silences every running effect, not just the cracker's, so a sound that must be heard after
    // the pop has to start below this call.
    stopAllEffect();
    if (crackerParticle)
        crackerParticle->stopSystem();
    levelNodes::runSequence(
        partyCracker,
        {
            engine::MoveTo::create(2.0f, kCrackerGone),
            call([this] {
                crackerCount = 0;
                // The rings leave `index` at 1; it goes back to 0 here together with the cracker's
                // count.
                index = 0;
                if (roseFalling) {
                    roseFalling->stopSystem();
                    roseFalling->setVisible(false);
                }
                // Started from inside the callback so that the camera moves only once the cracker
                // has gone. The focus button therefore answers about 2 + 1 = 3 s after the pop.
                levelNodes::runSequence(
                    camera,
                    {
                        engine::EaseBounceOut::create(engine::MoveTo::create(1.0f, kPanelIn)),
                        call([this] {
                            if (pointer) {
                                pointer->setPosition(kPointerAtLens);
                                pointer->setVisible(true);
                            }
                            focusEnabled = true;
                            playEffect("marriage-scene/speaking/take-a-picture.mp3");
                        }),
                    });
            }),
        });
}

void GamePlaySceneWedding::tapFocus(engine::Vec2 p) {
    if (!focusEnabled || !boxContains(focusButton, p))
        return;
    focusEnabled = false;
    if (pointer) {
        // Moved while it is being hidden, so that when the callback shows it again it already
        // points at the shutter.
        pointer->setPosition(kPointerAtShutter);
        pointer->setVisible(false);
    }
    playEffect(kSelection, true);
    playClip(cameraTimeline, "focusAnim", false);
    levelNodes::runSequence(camera, {
                                        wait(3.0f),
                                        call([this] {
                                            // Ends the selection sound started with the tap, along
                                            // with any other effect still playing, before the
                                            // shutter is offered.
                                            stopAllEffect();
                                            setShown(pointer, true);
                                            shutterEnabled = true;
                                        }),
                                    });
}

void GamePlaySceneWedding::tapShutter(engine::Vec2 p) {
    if (!shutterEnabled || !boxContains(shutterButton, p))
        return;
    // The flag stays down from here on: a second picture would run kiss() and finish() again and
    // add a second popup.
    shutterEnabled = false;
    playEffect(kSelection);
    if (pointer) {
        pointer->setPosition(kPointerAtShutter);
        pointer->setVisible(false);
    }
    playClip(cameraTimeline, "imageCapture", false);
    playEffect("Camera.mp3");
    // Both later stages are timed from this tap: kiss() comes after 3.833 s and finish() after
    // 3.833 + 4.0 = 7.833 s. A longer kiss needs a longer second wait, since finish() does not
    // check whether the clip has ended.
    levelNodes::runSequence(camera, {
                                        wait(3.833f),
                                        call([this] { kiss(); }),
                                        wait(4.0f),
                                        call([this] { finish(); }),
                                    });
}

// --- The kiss and the end --------------------------------------------------------------------

void GamePlaySceneWedding::kiss() {
    playClip(coupleTimeline, "kissing", false);
    playEffect("marriage-scene/speaking/kiss-the-bride.mp3");
    // Runs beside the camera's sequence, not within it, so it does not delay finish(); the sound
    // comes two seconds into the kiss and two before the end.
    levelNodes::runSequence(couple1,
                            {
                                wait(2.0f),
                                call([this] { playEffect("marriage-scene/while-kiss.mp3"); }),
                            });
}

void GamePlaySceneWedding::finish() {
    restartExplosion();
    playClip(coupleTimeline, "happiness", true);
    playEffect(kCompletion);
    if (nextButton)
        horiZontalExponentialMovement(nextButton);
    // The popup may come back null. Each use below is guarded, so the buttons are still hidden and
    // the success cue still plays.
    LevelUp* popup = LevelUp::createLevelUp(nullptr, this, frameConfig().levelNumber);
    if (popup)
        addChild(popup, 20);
    if (nextButton)
        nextButton->setScale(0);
    if (homeButton)
        homeButton->setScale(0);
    playSuccessCue(false);
    // Called last, once the popup is in the scene and both buttons are out of sight.
    if (popup)
        popup->showLevel();
}
