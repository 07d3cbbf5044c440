// Level 9's set-up, entering and touch dispatch, and the taps that start each step. The chains
// that end the steps, the drags and the finish are in GamePlayScenePlantingSteps.cpp.
#include "levels/GamePlayScenePlanting.h"

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlayScenePlantingAssets.h"
#include "levels/frame/LevelTweaks.h"
#include "levels/frame/StoryLevelFrame.h"
#include "toolkit/LevelNodes.h"

// Builds the garden scene, then turns touches into the start of each step. The touch handlers
// offer the point to one tap method after another, and a method acts when its own step flag is up
// and its node's box holds the point. It lowers the flag, plays the step's clip and queues a timed
// chain, whose end raises the next flag; the entering chain raises the first one. Numbered steps
// share index, which is set before the flag that reads it goes up. Bags, ribbon and tag differ:
// their flag stays up while held, and busy marks the hold.
REGISTER_LEVEL(9, GamePlayScenePlanting)

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;
using levelTweaks::pauseAt;

namespace {

using namespace level9;

constexpr engine::Vec2 kHintAtDog{98.62f, 414.2f};
// The garden's frames that hold each seed bag still while it is carried.
constexpr int kBagHeldFrames[] = {900, 1060, 1220, 1390};
// The close-up's frames that hold it still while the ribbon or the tag is carried.
constexpr int kRibbonHeldFrame = 500;
constexpr int kTagHeldFrame = 540;

// Read by germ index 0 to 3, so the table needs four entries; the last germ reuses the first one's
// sound.
const char* const kGermSounds[] = {
    "planting-scene/germs (1).mp3",
    "planting-scene/germs (2).mp3",
    "planting-scene/germs (3).mp3",
    "planting-scene/germs (1).mp3",
};

}  // namespace

// The shared story values are taken first and the fields below written over them, so a field not
// named here keeps its shared value.
LevelFrameConfig GamePlayScenePlanting::frameValues() {
    LevelFrameConfig values = storyFrame::hintedLevel(9, 10, kSceneFile);
    values.homePosition = {40, 60};
    values.nextPosition = {200, 60};
    values.soundButtonPosition = {120, 60};
    values.popupNode = "popup";
    values.popupFile = "popups2/plantingPopup.csb";
    return values;
}

// The array holds places 1 to 3 at entries 0 to 2, so place 0 would read entry -1. Place 0 is
// armed by wateringEnabled instead, and index is often 0 when tapGirlWatering asks.
bool GamePlayScenePlanting::girlWateringArmed(int place) const {
    return place >= 1 && place <= 3 && girlWateringEnabled[place - 1];
}

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlayScenePlanting::init(engine::PhysicsWorld* world) {
    // The steps below work on the frame's scene root and timeline, so a failed frame ends the
    // set-up here.
    if (!setUpLevelFrame(frameValues(), world))
        return false;
    addBlackMask();
    pauseAt(sceneTimeline, 0);
    // Nodes come first because the timelines are attached to them; the idle loop then needs both
    // the dog and its timeline.
    findGardenNodes();
    startGardenTimelines();
    startDogIdleLoop();
    return true;
}

// Without a scene root nothing is looked up, and without the close-up the germs, buttons, ribbon
// and tag keep their null pointers.
void GamePlayScenePlanting::findGardenNodes() {
    if (!sceneRoot)
        return;
    dog = engine::findChild(sceneRoot, "dog");
    girl = engine::findChild(sceneRoot, "girl");
    girl2 = engine::findChild(sceneRoot, "girl2");
    digger = engine::findChild(sceneRoot, "digger");
    for (int k = 0; k < 4; ++k) {
        seedBags[k] = engine::findChild(sceneRoot, numbered("seddBag", k));
        holes[k] = engine::findChild(sceneRoot, numbered("d", k));
        growingPlaces[k] = engine::findChild(sceneRoot, numbered("growing", k));
    }
    sunFlower = engine::findChild(sceneRoot, "sunFlower");
    flowerTreatment = engine::findChild(sceneRoot, "flowerTreatment");
    finalPlant = engine::findChild(sceneRoot, "plant22");
    if (!flowerTreatment)
        return;
    for (int k = 0; k < 4; ++k)
        germs[k] = engine::findChild(flowerTreatment, numbered("g", k));
    for (int k = 0; k < 3; ++k) {
        decorationButtons[k] = engine::findChild(flowerTreatment, numbered("btn", k));
        decorationItems[k] = engine::findChild(decorationButtons[k], numbered("item", k));
    }
    ribbon = engine::findChild(flowerTreatment, "ribbon");
    tag = engine::findChild(flowerTreatment, "tag");
    flowerTarget = engine::findChild(flowerTreatment, "pDum");
    // These two belong to the close-up's plant. The ribbon and tag that follow the finger are
    // separate nodes, swapped for these once they land.
    wornRibbon = engine::findChild(flowerTreatment, "plant/ribbon1");
    wornTag = engine::findChild(flowerTreatment, "plant/tag1");
}

// A timeline runs as an action of its node, so stopping all of a node's actions takes the timeline
// off as well. The pointers kept here are the ones later steps use to change clips.
void GamePlayScenePlanting::startGardenTimelines() {
    dogTimeline = runTimelineOn(dog, "planting/dog character/dog.csb");
    playClip(runTimelineOn(girl, "mainGirlSkeleton.csb"), "anima", true);
    girl2Timeline = runTimelineOn(girl2, "girlSkeleton_0.csb");
    playClip(girl2Timeline, "breath", true);
    for (int k = 0; k < 4; ++k)
        growingTimelines[k] =
            runTimelineOn(growingPlaces[k], "planting/" + std::to_string(k) + "/flowerGrowing" +
                                                std::to_string(k) + ".csb");
    // The sunflower uses the same file as growing place 2, so its clip is "flowerGrowing2" too.
    // Its own timeline lets it grow later, at the second watering.
    sunFlowerTimeline = runTimelineOn(sunFlower, "planting/2/flowerGrowing2.csb");
    treatmentTimeline =
        runTimelineOn(flowerTreatment, "planting/flower germs working/flowerTreatment.csb");
    for (int k = 0; k < 4; ++k)
        germTimelines[k] = runTimelineOn(
            germs[k], "planting/flower germs working/germ" + std::to_string(k) + ".csb");
    // The tree file's timeline sways the dog, beside the dog's own.
    playClip(runTimelineOn(dog, "planting/bg items/tree.csb"), "tree", true);
}

// One round lasts 2.0 + 1.33 = 3.33 seconds. Neither clip loops by itself; the repeating action
// starts them again, and it goes on until the dog's actions are stopped.
void GamePlayScenePlanting::startDogIdleLoop() {
    if (!dog)
        return;
    dog->runAction(engine::RepeatForever::create(engine::Sequence::create({
        call([this] { playClip(dogTimeline, "digging", false); }),
        wait(2.0f),
        call([this] { playClip(dogTimeline, "idle", false); }),
        wait(1.33f),
    })));
}

// The two flags must change together: busy tells the move and end handlers that something is held,
// while inputBlocked makes the frame refuse another touch in the meantime.
void GamePlayScenePlanting::setBusy(bool held) {
    busy = held;
    inputBlocked = held;
}

// --- Entering --------------------------------------------------------------------------------

void GamePlayScenePlanting::onEnter() {
    enterLevelFrame();
    LevelScene::onEnter();
}

void GamePlayScenePlanting::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    playEffect("sounds/start_.mp3");
    // The step flags all start false, so the garden ignores taps until 3.0 + 5.0 = 8.0 seconds
    // after the transition. Then the dog's first flag goes up, with index still 0.
    levelNodes::runSequence(this,
                            {
                                wait(3.0f),
                                call([this] { openStoryPopup("popupSounds/planting/popup.mp3"); }),
                                wait(5.0f),
                                call([this] {
                                    playEffect("planting-scene/speaking/start.mp3");
                                    pointHintHandAt(kHintAtDog);
                                    dogEnabled[0] = true;
                                }),
                            });
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlayScenePlanting::levelTouchBegan(engine::Vec2 p) {
    // The frame has answered home and next, and refused the touch while something is held.
    tapDog(p);
    tapDigger(p);
    // A picked-up bag ends the dispatch, because the rest of this touch belongs to the drag.
    if (tapSeedBag(p)) {
        claimTouchForDrag();
        return true;
    }
    tapFirstWatering(p);
    tapGirlWatering(p);
    tapFertilizer(p);
    tapWaterAgain(p);
    tapGerm(p);
    tapShowFlower(p);
    // The test stops at the ribbon if that is picked up, so one touch cannot take both.
    if (tapRibbonButton(p) || tapTagButton(p)) {
        claimTouchForDrag();
        return true;
    }
    return true;
}

void GamePlayScenePlanting::levelTouchMoved(engine::Vec2 p) {
    // Both conditions are needed: an armed bag that is not held must stay put when a finger
    // slides, and busy alone does not tell which thing is held. A drop clears busy, so the later
    // checks then fail within the same call.
    if (armedAt(seedEnabled, index) && busy)
        dragSeedBag(p);
    if (ribbonEnabled && busy)
        dragRibbon(p);
    if (tagEnabled && busy)
        dragTag(p);
}

void GamePlayScenePlanting::levelTouchEnded(engine::Vec2) {
    // A successful drop has already lowered the flag and busy, so lifting the finger afterwards
    // does nothing. These branches handle a release that missed the target.
    if (armedAt(seedEnabled, index) && busy)
        releaseSeedBag();
    if (ribbonEnabled && busy)
        releaseRibbon();
    if (tagEnabled && busy)
        releaseTag();
}

// --- Digging ---------------------------------------------------------------------------------

void GamePlayScenePlanting::tapDog(engine::Vec2 p) {
    if (!armedAt(dogEnabled, index) || !boxContains(dog, p))
        return;
    // Copied because the chain outlives the tap and digStep moves index on from 0 to 1; the last
    // callback must still know which hole it was for.
    const int hole = index;
    dogEnabled[hole] = false;
    pointHintHandAt(kHintAway);
    playEffect(kSelection);
    playClip(dogTimeline, "walking", true);
    auto dig = [this] {
        return call([this] {
            playClip(dogTimeline, "digging", true);
            playEffect(kMudDigging, true);
        });
    };
    // The waits add up to 1.33 + 1 + 1 + 1 = 4.33 seconds for the first hole and 4.0 for the
    // second. The chain on the scene root waits as long before digStep, so change both together.
    levelNodes::runSequence(dog, {
                                     wait(hole == 0 ? 1.33f : 1.0f),
                                     dig(),
                                     wait(1.0f),
                                     call([this] {
                                         // The digging sound loops and has to be stopped by hand;
                                         // this call stops the other effects as well.
                                         stopAllEffect();
                                         playClip(dogTimeline, "walking", true);
                                     }),
                                     wait(1.0f),
                                     dig(),
                                     wait(1.0f),
                                     call([this, hole] {
                                         stopAllEffect();
                                         if (hole == 0)
                                             playClip(dogTimeline, "idle", true);
                                         else
                                             startDogIdleLoop();  // beside the first one
                                     }),
                                 });
    playClip(sceneTimeline, numbered("dogDigs", hole), false);
    levelNodes::runSequence(sceneRoot,
                            {wait(hole == 0 ? 4.33f : 4.0f), call([this] { digStep(); })});
}

void GamePlayScenePlanting::tapDigger(engine::Vec2 p) {
    if (!armedAt(diggerEnabled, index) || !boxContains(digger, p))
        return;
    const int dig = index;
    diggerEnabled[dig] = false;
    playEffect(kSelection);
    playClip(sceneTimeline, numbered("diggerWorks", dig), false);
    // The digging sound runs from 0.5 to 5.16 seconds on the first dig and to about 2.67 on the
    // second. diggerStep comes later, at 6.0 and 5.66, so stopping all effects here does not cut
    // off its speech.
    levelNodes::runSequence(this, {
                                      wait(0.5f),
                                      call([this] { playEffect(kMudDigging, true); }),
                                      wait(dig == 0 ? 4.66f : 2.166f),
                                      call([this] { stopAllEffect(); }),
                                  });
    levelNodes::runSequence(sceneRoot,
                            {wait(dig == 0 ? 6.0f : 5.66f), call([this] { diggerStep(); })});
}

// --- Seeds -----------------------------------------------------------------------------------

bool GamePlayScenePlanting::tapSeedBag(engine::Vec2 p) {
    if (!armedAt(seedEnabled, index) || busy || !boxContains(seedBags[index], p))
        return false;
    // The bag's flag stays up on purpose: moving and releasing it need both that flag and busy.
    // The busy test above keeps a held bag from being picked up again.
    setBusy(true);
    playEffect(kSelection);
    pauseAt(sceneTimeline, kBagHeldFrames[index]);
    return true;
}

// --- Watering --------------------------------------------------------------------------------

void GamePlayScenePlanting::tapFirstWatering(engine::Vec2 p) {
    // The first watering answers the hidden girl, whose box covers the watering girl.
    if (!wateringEnabled || !boxContains(girl, p))
        return;
    // bagPoured has set index back to 0 before arming this, so the clip is "watering0", matching
    // the place watered below.
    wateringEnabled = false;
    playClip(sceneTimeline, numbered("watering", index), false);
    waterPlace(0);
}

void GamePlayScenePlanting::tapGirlWatering(engine::Vec2 p) {
    if (!girlWateringArmed(index) || !boxContains(girl2, p))
        return;
    // Flags are shifted by one against places: at index 2 this lowers entry 1, plays "watering2"
    // and waters place 2.
    girlWateringEnabled[index - 1] = false;
    playClip(sceneTimeline, numbered("watering", index), false);
    waterPlace(index);
}

void GamePlayScenePlanting::tapFertilizer(engine::Vec2 p) {
    // The third seed bag is tapped here, not dragged. The seed flags are all down by this time, so
    // tapSeedBag, tested earlier, lets the touch through.
    if (!fertilizerEnabled || !boxContains(seedBags[2], p))
        return;
    fertilizerEnabled = false;
    pointHintHandAt(kHintAway);
    playEffect(kSelection);
    playClip(sceneTimeline, "seeding", false);
    // The pouring sound runs from 0.6 to 2.6 seconds. The second chain arms the next watering at
    // 3.0, after the sound has been stopped.
    levelNodes::runSequence(this, {
                                      wait(0.6f),
                                      call([this] { playEffect(kSeedPouring, true); }),
                                      wait(2.0f),
                                      call([this] { stopAllEffect(); }),
                                  });
    levelNodes::runSequence(sceneRoot, {
                                           wait(3.0f),
                                           call([this] {
                                               restartExplosion();
                                               playClip(sceneTimeline, "waterAgain", true);
                                               waterAgainEnabled = true;
                                           }),
                                       });
}

void GamePlayScenePlanting::tapWaterAgain(engine::Vec2 p) {
    if (!waterAgainEnabled || !boxContains(girl2, p))
        return;
    waterAgainEnabled = false;
    playClip(sceneTimeline, "wateringAgain", false);
    playEffect(kSelection);
    // Counted from the tap, the sunflower starts growing at 2.33 seconds, the shower stops at
    // 4.66, the girls change places at 7.66 and the first germ is armed at 8.96.
    levelNodes::runSequence(
        sceneRoot,
        {
            wait(2.33f),
            call([this] {
                playClip(sunFlowerTimeline, "flowerGrowing2", false);
                playClip(girl2Timeline, "wateringPlant", true);
                playEffect(kShower, true);
                playEffect(kShowCrops);
            }),
            wait(2.33f),
            call([this] {
                stopAllEffect();
                restartExplosion();
                playClip(girl2Timeline, "breath", false);
            }),
            wait(3.0f),
            call([this] {
                setShown(girl, true);
                setShown(girl2, false);
                // The last watering left index at 3. It must be 0 before startGerm(0), since
                // tapGerm looks up both the germ and its flag by index.
                index = 0;
                // The move acts on the node that runs it, so this inner chain has to run on the
                // close-up itself.
                levelNodes::runSequence(
                    flowerTreatment,
                    {
                        wait(0.3f),
                        call([this] { playEffect(kPopupComes); }),
                        engine::EaseBounceOut::create(engine::MoveTo::create(1.0f, {0, 0})),
                        call([this] { startGerm(0); }),
                    });
            }),
        });
}

// --- The flower close-up ---------------------------------------------------------------------

void GamePlayScenePlanting::tapGerm(engine::Vec2 p) {
    // This read comes before the flag test, so it goes through the bounds-checked helper.
    engine::Node* germ = nodeAt(germs, index);
    if (!armedAt(germEnabled, index) || !boxContains(germ, p))
        return;
    germEnabled[index] = false;
    pauseAt(germTimelines[index], 0);
    // Stopping the germ's actions takes its timeline off too.
    germ->stopAllActions();
    // Cleared so that nothing later plays a clip on a timeline that its node no longer runs.
    germTimelines[index] = nullptr;
    // The stop can catch startGerm's scaling part-way, so full size is put back before the
    // "killed" clip plays.
    germ->setScale(1.0f, 1.0f);
    playClip(treatmentTimeline, numbered("killed", index), false);
    playEffect(kGermSounds[index]);
    // index stays on this germ until germStep, 2.0 seconds later. Its flag is already down, so
    // tapping it again in between does nothing.
    levelNodes::runSequence(flowerTreatment, {wait(2.0f), call([this] { germStep(); })});
}

void GamePlayScenePlanting::tapShowFlower(engine::Vec2 p) {
    if (!decorationEnabled || !boxContains(decorationButtons[0], p))
        return;
    decorationEnabled = false;
    playClip(treatmentTimeline, "flowerAppears", false);
    playEffect(kSelection);
    // The ribbon is armed a second later, when its button starts to blink.
    levelNodes::runSequence(flowerTreatment, {
                                                 wait(1.0f),
                                                 call([this] {
                                                     restartExplosion();
                                                     playClip(treatmentTimeline, "btnBlinks1",
                                                              true);
                                                     ribbonEnabled = true;
                                                 }),
                                             });
}

bool GamePlayScenePlanting::tapRibbonButton(engine::Vec2 p) {
    if (!ribbonEnabled || busy || !boxContains(decorationButtons[1], p))
        return false;
    setBusy(true);
    pauseAt(treatmentTimeline, kRibbonHeldFrame);
    playEffect(kSelection);
    // The picture on the button gives way to the loose ribbon, which takes the finger's position
    // from the first move on. releaseRibbon reverses the swap after a miss.
    setShown(decorationItems[1], false);
    setShown(ribbon, true);
    return true;
}

bool GamePlayScenePlanting::tapTagButton(engine::Vec2 p) {
    if (!tagEnabled || busy || !boxContains(decorationButtons[2], p))
        return false;
    // The same hold as for the ribbon, with button 2 and its own frame. ribbonEnabled is down by
    // the time the tag is armed, so the drag handlers move just the tag.
    setBusy(true);
    pauseAt(treatmentTimeline, kTagHeldFrame);
    playEffect(kSelection);
    setShown(decorationItems[2], false);
    setShown(tag, true);
    return true;
}
