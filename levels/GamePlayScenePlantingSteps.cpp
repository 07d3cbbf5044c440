// Level 9's chains that end each step: the dog's and the digger's holes, the seed bags' drops,
// the waterings, the germs, the ribbon and the tag, and the level-complete popup.
#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "levels/GamePlayScenePlanting.h"
#include "levels/GamePlayScenePlantingAssets.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

using namespace level9;

// Carries the level from one step to the next, mostly through timed chains of waits and callbacks.
// A tap or a drop leads into a step method here, which plays clips and sounds, moves index on and
// raises the flag the next touch will look for. Holes, bags, places and germs go by index, which
// returns to 0 between groups; the ribbon and the tag rely on their own flags. Drags lower their
// flag and busy before anything moves by itself, and a miss raises the flag again once the thing
// is back. The tag's drop leads to the finish.
constexpr engine::Vec2 kHintAtSecondHole{464.6f, 449.26f};
constexpr engine::Vec2 kHintAtFertilizer{414.82f, 460.65f};
// In the order of the seed bags and the hole nodes, so bag k settles at entry k.
constexpr engine::Vec2 kHoles[] = {
    {407.86f, 320.22f}, {567.14f, 292.52f}, {405.29f, 218.93f}, {551.57f, 219.03f}};
// One spot serves all four bags, as they are carried one at a time.
constexpr engine::Vec2 kBagSpot{416.65f, 390.6f};
constexpr engine::Vec2 kRibbonHome{54.25f, 284.33f};
constexpr engine::Vec2 kTagHome{49.47f, 173.65f};
constexpr engine::Vec2 kRibbonOnFlower{386.62f, 198.72f};
constexpr engine::Vec2 kTagOnFlower{412.05f, 175.33f};

// What the garden plays while bag k pours its seeds, and how long the pouring sound lasts.
struct Pour {
    // Frames of the garden's scene timeline. The seconds also set how long the chain waits before
    // bagPoured.
    int firstFrame, lastFrame;
    float seconds;
};
// Each range starts 25 frames after the frame on which tapSeedBag holds the same bag: 900 and 925,
// 1060 and 1085, 1220 and 1245, 1390 and 1415. Move the two tables together.
constexpr Pour kPours[] = {
    {925, 1005, 2.66f}, {1085, 1165, 2.66f}, {1245, 1335, 3.0f}, {1415, 1500, 1.83f}};

}  // namespace

// --- Holes -----------------------------------------------------------------------------------

void GamePlayScenePlanting::digStep() {
    restartExplosion();
    if (index == 0) {
        playEffect("planting-scene/speaking/when-dog-dig-first-hole.mp3");
        // index moves before the flag goes up, because tapDog tests the flag at index.
        index = 1;
        pointHintHandAt(kHintAtSecondHole);
        dogEnabled[1] = true;
        return;
    }
    levelNodes::runSequence(sceneRoot,
                            {
                                wait(0.5f),
                                call([this] {
                                    playEffect("planting-scene/speaking/when-dog-digging-done.mp3");
                                    playClip(dogTimeline, "walking", true);
                                    playClip(sceneTimeline, "dogGoesBack", false);
                                }),
                                wait(2.33f),
                                call([this] {
                                    playClip(dogTimeline, "idle", true);
                                    playClip(sceneTimeline, "itemsCome", false);
                                    playEffect(kPopupComes);
                                    // The digger counts its own two digs from 0, so the dog's 1
                                    // has to be cleared before diggerEnabled[0] goes up.
                                    index = 0;
                                }),
                                wait(1.66f),
                                call([this] {
                                    playClip(sceneTimeline, "diggerBlinks0", true);
                                    diggerEnabled[0] = true;
                                }),
                            });
}

void GamePlayScenePlanting::diggerStep() {
    restartExplosion();
    // index still names the dig that has just ended: 0 arms the second dig, 1 falls through to the
    // seed bags.
    if (index == 0) {
        index = 1;
        playClip(sceneTimeline, "diggerBlinks1", true);
        diggerEnabled[1] = true;
        return;
    }
    playEffect("planting-scene/speaking/when-dog-digging-done.mp3");
    // Bags count from 0 again; left at 1, tapSeedBag would test the second bag's flag and find it
    // down.
    index = 0;
    playClip(sceneTimeline, "bagBlinks0", true);
    seedEnabled[0] = true;
    playEffect("planting-scene/speaking/when-seeds-add.mp3");
}

// --- Seed bags -------------------------------------------------------------------------------

void GamePlayScenePlanting::dragSeedBag(engine::Vec2 p) {
    engine::Node* bag = seedBags[index];
    if (bag)
        bag->setPosition(p);
    // The bag is tested against the hole with its own number, so lying over another hole does not
    // count as a drop.
    if (!levelNodes::boxesIntersect(bag, holes[index]))
        return;
    const int k = index;
    // Lowered before the chain starts, so that further moves and the lifting finger leave the bag
    // alone while it glides to the hole.
    seedEnabled[k] = false;
    setBusy(false);
    // The bag slides for 0.5 seconds and then pours. For bag 0, bagPoured follows 0.5 + 2.66 =
    // 3.16 seconds after the drop, and index stays on this bag until then.
    levelNodes::runSequence(bag, {
                                     engine::MoveTo::create(0.5f, kHoles[k]),
                                     call([this, k] {
                                         playEffect(kSeedPouring, true);
                                         if (sceneTimeline)
                                             sceneTimeline->playFrames(kPours[k].firstFrame,
                                                                       kPours[k].lastFrame, false);
                                     }),
                                     wait(kPours[k].seconds),
                                     call([this] { bagPoured(); }),
                                 });
}

void GamePlayScenePlanting::bagPoured() {
    restartExplosion();
    // Ends the looping pouring sound that the drop started.
    stopAllEffect();
    if (index < 3) {
        // After bag 2, index becomes 3, "bagAppears3" plays, and 0.3 seconds later bag 3 blinks
        // and can be taken. The callback can read index directly, since no flag is up that could
        // move it meanwhile.
        ++index;
        playClip(sceneTimeline, numbered("bagAppears", index), false);
        levelNodes::runSequence(sceneRoot, {
                                               wait(0.3f),
                                               call([this] {
                                                   playClip(sceneTimeline,
                                                            numbered("bagBlinks", index), true);
                                                   seedEnabled[index] = true;
                                               }),
                                           });
        return;
    }
    playEffect("planting-scene/speaking/when-seeds-add.mp3");
    levelNodes::runSequence(sceneRoot,
                            {
                                wait(1.0f),
                                call([this] {
                                    playEffect("planting-scene/speaking/shower-garden.mp3");
                                    // Needed before the first watering is armed: tapFirstWatering
                                    // builds its clip name from index, and 3 would give
                                    // "watering3".
                                    index = 0;
                                    playClip(sceneTimeline, "giveWater", true);
                                    wateringEnabled = true;
                                }),
                            });
}

void GamePlayScenePlanting::releaseSeedBag() {
    const int k = index;
    // Disarmed for the half second of the way back, so the bag cannot be picked up while the move
    // is still setting its position. index does not change, so the same bag is offered again.
    seedEnabled[k] = false;
    setBusy(false);
    levelNodes::runSequence(seedBags[k], {
                                             engine::MoveTo::create(0.5f, kBagSpot),
                                             call([this, k] {
                                                 // The blinking clip also takes the garden off the
                                                 // frame where tapSeedBag paused it.
                                                 playClip(sceneTimeline, numbered("bagBlinks", k),
                                                          true);
                                                 seedEnabled[k] = true;
                                             }),
                                         });
}

// --- Watering --------------------------------------------------------------------------------

void GamePlayScenePlanting::waterPlace(int place) {
    // These three helpers are copied into the chains with their captured values, so they still
    // work after this method has returned.
    auto startWatering = [this, place] {
        playEffect(kShower, true);
        playEffect(kShowCrops);
        playClip(girl2Timeline, "wateringPlant", true);
        playClip(growingTimelines[place], numbered("flowerGrowing", place), false);
    };
    // Stops the looping shower and puts the watering girl back to breathing.
    auto rest = [this] {
        stopAllEffect();
        restartExplosion();
        playClip(girl2Timeline, "breath", true);
    };
    // Expects index to equal next by the time it runs, because tapGirlWatering looks for its flag
    // through index. Arming place 2, for example, raises entry 1.
    auto armPlace = [this](int next) {
        return call([this, next] {
            girlWateringEnabled[next - 1] = true;
            playClip(sceneTimeline, numbered("giveWater", next), true);
        });
    };
    // Callers pass 0 for the first watering or an armed index from 1 to 3, so the default branch
    // stands for place 3.
    switch (place) {
        case 0:
            levelNodes::runSequence(growingPlaces[0], {
                                                          wait(1.0f),
                                                          call([this, startWatering] {
                                                              startWatering();
                                                              // index may move this early because no watering flag
                                                              // is up. Place 1 is armed at 1.0 + 2.33 + 0.67 = 4.0
                                                              // seconds.
                                                              index = 1;
                                                          }),
                                                          wait(2.33f),
                                                          call(rest),
                                                          wait(0.67f),
                                                          armPlace(1),
                                                      });
            break;
        case 1:
            // The second place waters at once, while the girl still walks there.
            startWatering();
            levelNodes::runSequence(sceneRoot, {
                                                   wait(2.33f),
                                                   call([this, rest] {
                                                       rest();
                                                       // Set in the callback just before armPlace(2), with
                                                       // no wait between them, so the order of these two
                                                       // entries matters.
                                                       index = 2;
                                                   }),
                                                   armPlace(2),
                                               });
            break;
        case 2:
            levelNodes::runSequence(growingPlaces[2], {
                                                          wait(1.0f),
                                                          call([this, startWatering] {
                                                              startWatering();
                                                              index = 3;
                                                          }),
                                                          wait(2.33f),
                                                          call(rest),
                                                          wait(0.67f),
                                                          armPlace(3),
                                                      });
            break;
        default:
            // The last place leads to the fertilizer instead of another place. It is armed after
            // 1.0 + 2.33 + 0.67 + 0.3 = 4.3 seconds; index stays at 3, which tapFertilizer does
            // not read.
            levelNodes::runSequence(
                growingPlaces[3],
                {
                    wait(1.0f),
                    call(startWatering),
                    wait(2.33f),
                    call([this, rest] {
                        rest();
                        playEffect("planting-scene/speaking/flowers-grown.mp3");
                    }),
                    wait(0.67f),
                    call([this] { playClip(sceneTimeline, "bagAppears", false); }),
                    wait(0.3f),
                    call([this] {
                        pointHintHandAt(kHintAtFertilizer);
                        fertilizerEnabled = true;
                    }),
                });
            break;
    }
}

// --- Germs -----------------------------------------------------------------------------------

void GamePlayScenePlanting::startGerm(int germ) {
    playClip(germTimelines[germ], numbered("germ", germ), true);
    germEnabled[germ] = true;
    if (germs[germ])
        simpleScale(germs[germ], 1.0f, 0.7f);
}

void GamePlayScenePlanting::germStep() {
    restartExplosion();
    if (index < 3) {
        // Runs for germs 0 to 2; after germ 3 the code below moves on to the decorations.
        ++index;
        startGerm(index);
        return;
    }
    playEffect(kCompletion);
    index = 0;
    // The flower is repaired, then the buttons come in. The first one can be tapped after 0.5 +
    // 1.0 + 1.66 = 3.16 seconds, once it blinks.
    levelNodes::runSequence(
        flowerTreatment, {
                             wait(0.5f),
                             call([this] { playClip(treatmentTimeline, "flowerRepairs", true); }),
                             wait(1.0f),
                             call([this] {
                                 restartExplosion();
                                 playClip(treatmentTimeline, "btnsCome", true);
                             }),
                             wait(1.66f),
                             call([this] {
                                 playClip(treatmentTimeline, "btnBlinks0", true);
                                 decorationEnabled = true;
                                 playEffect("planting-scene/speaking/decorate-plant.mp3");
                             }),
                         });
}

// --- Ribbon and tag --------------------------------------------------------------------------

void GamePlayScenePlanting::dragRibbon(engine::Vec2 p) {
    if (ribbon)
        ribbon->setPosition(p);
    // Set again on each move, so the hand shows the flower as soon as the ribbon is carried.
    pointHintHandAt(kHintAtFlower);
    if (!levelNodes::boxesIntersect(ribbon, flowerTarget))
        return;
    pointHintHandAt(kHintAway);
    // Both are lowered at the first overlap, so the finger no longer steers the ribbon and lifting
    // it does not send it home.
    ribbonEnabled = false;
    setBusy(false);
    levelNodes::runSequence(ribbon, {
                                        engine::MoveTo::create(1.0f, kRibbonOnFlower),
                                        call([this] {
                                            playEffect(kDecoration);
                                            restartExplosion();
                                            // The loose ribbon is replaced by the one on the
                                            // plant, then the tag is armed. ribbonEnabled stays
                                            // down, so the ribbon cannot be taken again.
                                            setShown(ribbon, false);
                                            setShown(wornRibbon, true);
                                            playClip(treatmentTimeline, "btnBlinks2", true);
                                            tagEnabled = true;
                                        }),
                                    });
}

void GamePlayScenePlanting::releaseRibbon() {
    // Down for the one-second way home, then raised once the button shows its picture again. The
    // blinking clip also releases the frame on which the close-up was paused.
    ribbonEnabled = false;
    setBusy(false);
    pointHintHandAt(kHintAway);
    levelNodes::runSequence(ribbon, {
                                        engine::MoveTo::create(1.0f, kRibbonHome),
                                        call([this] {
                                            setShown(ribbon, false);
                                            setShown(decorationItems[1], true);
                                            playClip(treatmentTimeline, "btnBlinks1", true);
                                            ribbonEnabled = true;
                                        }),
                                    });
}

void GamePlayScenePlanting::dragTag(engine::Vec2 p) {
    if (tag)
        tag->setPosition(p);
    pointHintHandAt(kHintAtFlower);
    if (!levelNodes::boxesIntersect(tag, flowerTarget))
        return;
    pointHintHandAt(kHintAway);
    // From here a hit and a miss part ways: this path leaves the flag down for good, while
    // releaseTag raises it again.
    tagEnabled = false;
    setBusy(false);
    levelNodes::runSequence(
        tag, {
                 engine::MoveTo::create(1.0f, kTagOnFlower),
                 call([this] {
                     restartExplosion();
                     setShown(tag, false);
                     setShown(wornTag, true);
                     playEffect(kDecoration);
                     // Started from the landing callback, this chain runs on the close-up. finish
                     // comes 1.0 + 0.3 + 2.0 = 3.3 seconds after the drop.
                     levelNodes::runSequence(
                         flowerTreatment,
                         {
                             wait(0.3f),
                             call([this] { playClip(treatmentTimeline, "flowerReady", false); }),
                             wait(2.0f),
                             call([this] {
                                 restartExplosion();
                                 // The close-up gives way to the garden, where the finished plant
                                 // takes the sunflower's place before the popup opens.
                                 setShown(flowerTreatment, false);
                                 setShown(finalPlant, true);
                                 setShown(sunFlower, false);
                                 finish();
                             }),
                         });
                 }),
             });
}

void GamePlayScenePlanting::releaseTag() {
    // Mirrors releaseRibbon with the tag's own home and button, so a missed tag can be tried again
    // after one second.
    tagEnabled = false;
    setBusy(false);
    pointHintHandAt(kHintAway);
    levelNodes::runSequence(tag, {
                                     engine::MoveTo::create(1.0f, kTagHome),
                                     call([this] {
                                         setShown(tag, false);
                                         setShown(decorationItems[2], true);
                                         playClip(treatmentTimeline, "btnBlinks2", true);
                                         tagEnabled = true;
                                     }),
                                 });
}

// --- The end ---------------------------------------------------------------------------------

void GamePlayScenePlanting::finish() {
    // The popup is added to this scene before it is told to show the level. A null result skips
    // both calls, while the success cue still plays.
    LevelUp* popup = LevelUp::createLevelUp(nullptr, this, frameConfig().levelNumber);
    if (popup)
        addChild(popup, 20);
    // Scaling to zero makes the button vanish without removing the node, so the pointer stays
    // usable; the home button gets the same.
    if (nextButton)
        nextButton->setScale(0);
    if (homeButton)
        homeButton->setScale(0);
    playSuccessCue(false);
    if (popup)
        popup->showLevel();
}
