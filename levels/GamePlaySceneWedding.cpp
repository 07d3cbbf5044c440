// Level 8's set-up, entering, touch dispatch and the three drags (vase, balloons, cracker). The
// ceremony and the steps it leads to are in GamePlaySceneWeddingCeremony.cpp.
#include "levels/GamePlaySceneWedding.h"

#include <string>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneWeddingAssets.h"
#include "levels/frame/LevelTweaks.h"
#include "levels/frame/StoryLevelFrame.h"
#include "toolkit/LevelNodes.h"

// Builds the wedding hall, then runs the decorating steps and the pull of the cracker. init finds
// the nodes before it attaches their timelines, and the entering chain arms the vase. For a
// dragged item, a tap sets the shared busy flag, moves drag it, and then either the step completes
// or a release sends it home and arms it again. The item's own enabled flag decides which drag a
// move belongs to, so no two of them may be on together while something is held. The petals need
// only a tap, which hands over to the ceremony.
REGISTER_LEVEL(8, GamePlaySceneWedding)

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;
using levelTweaks::pauseAt;

namespace {

using namespace level8;

// The bride and the groom are both under couple0; her bones hang from mainBone_0 and his from
// mainBone, the path given in frameValues.
constexpr const char* kBridePupil = "couple0/mainBone_0/headBone/lenzBone/lenz";
constexpr float kEyeRange = 4;

// The Home positions are where a released item glides back to, and kBalloonsPlace is where the
// balloons settle once they are accepted.
constexpr engine::Vec2 kVaseHome{58.36f, 403.14f};
constexpr engine::Vec2 kBalloonsHome{85.7f, 236.33f};
constexpr engine::Vec2 kBalloonsPlace{739.81f, 381.34f};
constexpr engine::Vec2 kCrackerHome{341.43f, 249.97f};
constexpr float kReturnSeconds = 0.5f;
// The vase places show this faintly while the vase is held.
constexpr int kVasePlaceHint = 50;

// The root timeline's frames that hold the hall still while a decoration is taken.
constexpr int kVaseHeldFrame = 90;
constexpr int kBalloonsHeldFrame = 130;
constexpr int kPetalsFrame = 170;

}  // namespace

LevelFrameConfig GamePlaySceneWedding::frameValues() {
    LevelFrameConfig values = storyFrame::hintedLevel(8, 9, kSceneFile);
    values.homePosition = {900, 100};
    values.nextPosition = {900, 40};
    values.soundButtonPosition = {900, 170};
    // This is the groom's pupil, which the frame looks up and moves itself. The bride's is handled
    // in this class with the same range, so the two eyes move alike.
    values.pupilPath = "couple0/mainBone/headBone/lenzBone/lenz";
    values.eyeRange = kEyeRange;
    return values;
}

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneWedding::init(engine::PhysicsWorld* world) {
    // When the frame cannot be set up, init stops here, before any hall node is looked up.
    if (!setUpLevelFrame(frameValues(), world))
        return false;
    addBlackMask();
    // Holds the root timeline on its first frame until onEnterTransitionDidFinish plays
    // "btnsMoveIn".
    pauseAt(sceneTimeline, 0);
    // This has to come before startHallTimelines, which attaches timelines to the nodes found
    // here.
    findHallNodes();
    startHallTimelines();
    // Both pupils rest where the scene file puts them.
    findEyeLens();
    brideEyeLens = engine::findChild(sceneRoot, kBridePupil);
    // The rest position is read before any touch can move the pupil; levelTouchEnded puts it back
    // there.
    if (brideEyeLens)
        brideEyeRest = brideEyeLens->position();
    // Keeps the petals from falling until tapPetalsButton restarts the system.
    if (roseFalling)
        roseFalling->stopSystem();
    return true;
}

void GamePlaySceneWedding::findHallNodes() {
    // Without a root every node member stays null, which is why later code tests many of them
    // before use.
    if (!sceneRoot)
        return;
    for (std::size_t i = 0; i < decorationButtons.size(); ++i)
        decorationButtons[i] = engine::findChild(sceneRoot, "btn" + std::to_string(i));
    vase = engine::findChild(sceneRoot, "vase");
    for (std::size_t i = 0; i < vasePlaces.size(); ++i)
        vasePlaces[i] = engine::findChild(sceneRoot, "vase" + std::to_string(i));
    balloons = engine::findChild(sceneRoot, "baloons");
    pointer = engine::findChild(sceneRoot, "pointer");
    petals = engine::findChild(sceneRoot, "pettles");
    couple0 = engine::findChild(sceneRoot, "couple0");
    couple1 = engine::findChild(sceneRoot, "couple1");
    guitar = engine::findChild(sceneRoot, "guitar");
    // The strings are looked up under the guitar, as the rings are under ringExchange and the two
    // buttons under the camera, so each parent has to be found first.
    for (std::size_t i = 0; i < strings.size(); ++i)
        strings[i] = engine::findChild(guitar, "string" + std::to_string(i));
    guitarGirl = engine::findChild(sceneRoot, "guitarGirl");
    ringExchange = engine::findChild(sceneRoot, "ringExchange");
    for (std::size_t i = 0; i < rings.size(); ++i)
        rings[i] = engine::findChild(ringExchange, "ring" + std::to_string(i));
    crackerArea = engine::findChild(sceneRoot, "dummy");
    partyCracker = engine::findChild(sceneRoot, "partyCracker");
    crackerParticle = levelNodes::findParticles(partyCracker, "Particle00");
    camera = engine::findChild(sceneRoot, "camera");
    focusButton = engine::findChild(camera, "d0");
    shutterButton = engine::findChild(camera, "d1");
    roseFalling = levelNodes::findParticles(sceneRoot, "roseFalling");
}

void GamePlaySceneWedding::startHallTimelines() {
    // Turning 7 degrees one way and 7 back adds up to nothing, so the pointer rocks in a 0.6
    // second cycle without drifting from its angle.
    if (pointer)
        pointer->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::RotateBy::create(0.3f, 7),
            engine::RotateBy::create(0.3f, -7),
        })));
    curtainTimeline =
        runTimelineOn(engine::findChild(sceneRoot, "curtain"), "wedding/decoration/curtain.csb");
    playClip(curtainTimeline, "curtain", true);
    // couple0 only carries the pupils; its skeleton is never played.
    runTimelineOn(couple0, "boySkeleton_0.csb");
    coupleTimeline = runTimelineOn(couple1, "boySkeleton_0.csb");
    playClip(coupleTimeline, "idle", true);
    // The guitar, ring and camera timelines are only attached and kept here; no clip of theirs is
    // started in this method.
    guitarTimeline =
        runTimelineOn(guitar, "wedding/fatherComming/guittar working/guitarMaking.csb");
    guitarGirlTimeline = runTimelineOn(guitarGirl, "wedding/guittarGirl/guitarGirl.csb");
    playClip(guitarGirlTimeline, "idle", true);
    ringTimeline =
        runTimelineOn(ringExchange, "wedding/fatherComming/ring working/ringExchange.csb");
    cameraTimeline = runTimelineOn(camera, "wedding/fatherComming/camera/camera.csb");
    const char* popupFiles[] = {"popups2/weddingPopUp1.csb", "popups2/weddingPopUp2.csb",
                                "popups2/weddingPopUp1_0.csb", "popups2/weddingPopUp2_0.csb"};
    // Node names count from 1 and the array from 0, so entry 2 pairs "popup3" with
    // "popups2/weddingPopUp1_0.csb". The file list must keep as many entries as popupTimelines,
    // and in the same order.
    for (std::size_t i = 0; i < popupTimelines.size(); ++i) {
        engine::Node* popup = engine::findChild(sceneRoot, "popup" + std::to_string(i + 1));
        popupTimelines[i] = runTimelineOn(popup, popupFiles[i]);
        pauseAt(popupTimelines[i], 0);
    }
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneWedding::onEnter() {
    enterLevelFrame();
    LevelScene::onEnter();
}

void GamePlaySceneWedding::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    playEffect("sounds/start_.mp3");
    // The buttons move in after 3 seconds and the vase is armed 1.66 seconds later, at 4.66. Until
    // then a tap on its button is refused.
    levelNodes::runSequence(this, {
                                      wait(3.0f),
                                      call([this] {
                                          playEffect(kPopupComes);
                                          playClip(sceneTimeline, "btnsMoveIn", false);
                                      }),
                                      wait(1.66f),
                                      call([this] {
                                          playClip(sceneTimeline, "btnBlinks0", true);
                                          vaseEnabled = true;
                                      }),
                                  });
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneWedding::levelTouchBegan(engine::Vec2 p) {
    // The frame has moved the groom's pupil and tested home and next; it moves the sparkle
    // after these steps, unless one of them takes the touch for a drag.
    if (brideEyeLens)
        iMover(kEyeRange, brideEyeLens, brideEyeRest, p);
    // Taking a decoration or the cracker claims the touch and ends the tests.
    if (tapVaseButton(p) || tapBalloonsButton(p)) {
        // The vase is tested first, and if it is taken the balloons are not tested at all, so one
        // touch can never pick up both.
        claimTouchForDrag();
        return true;
    }
    // The petals tap does not claim the touch, so the tests after it still run.
    tapPetalsButton(p);
    tapString(p);
    tapRing(p);
    if (tapCrackerArea(p)) {
        claimTouchForDrag();
        return true;
    }
    tapFocus(p);
    tapShutter(p);
    return true;
}

void GamePlaySceneWedding::levelTouchMoved(engine::Vec2 p) {
    if (brideEyeLens)
        iMover(kEyeRange, brideEyeLens, brideEyeRest, p);
    // A drag that completes the vase or balloon step clears busy, so the checks below it fail and
    // the same move cannot also drive another item.
    if (vaseEnabled && busy)
        dragVase(p);
    if (busy && balloonsEnabled)
        dragBalloons(p);
    if (crackerEnabled && busy)
        dragCracker(p);
}

void GamePlaySceneWedding::levelTouchEnded(engine::Vec2) {
    if (brideEyeLens)
        brideEyeLens->setPosition(brideEyeRest);
    // Once the vase or the balloons are accepted busy is already false, so lifting the finger
    // afterwards does not send them home.
    if (vaseEnabled && busy)
        releaseVase();
    if (balloonsEnabled && busy)
        releaseBalloons();
    if (crackerEnabled && busy)
        releaseCracker();
}

// --- Decoration ------------------------------------------------------------------------------

bool GamePlaySceneWedding::tapVaseButton(engine::Vec2 p) {
    if (!vaseEnabled || busy || !boxContains(decorationButtons[0], p))
        return false;
    playEffect(kSelection);
    busy = true;
    pauseAt(sceneTimeline, kVaseHeldFrame);
    setShown(vase, true);
    // Both places show faintly as targets; releaseVase hides them again, and a hit brings them up
    // to full opacity.
    for (engine::Node* place : vasePlaces)
        if (place)
            place->setOpacity(kVasePlaceHint);
    return true;
}

void GamePlaySceneWedding::dragVase(engine::Vec2 p) {
    if (vase)
        vase->setPosition(p);
    // Touching either place is enough, and that one hit fills both.
    if (!levelNodes::boxesIntersect(vase, vasePlaces[0]) &&
        !levelNodes::boxesIntersect(vase, vasePlaces[1]))
        return;
    // Both flags drop before the fades start, so further moves of the same touch cannot place the
    // vase twice.
    vaseEnabled = false;
    busy = false;
    playEffect("marriage-scene/speaking/while-decoration (1).mp3");
    vase->runAction(engine::FadeOut::create(0.5f));
    if (vasePlaces[1])
        vasePlaces[1]->runAction(engine::FadeTo::create(1.0f, 255));
    // Both places fade in over the same second, but only this one carries the callback that arms
    // the balloons. The second needs no chain of its own.
    levelNodes::runSequence(vasePlaces[0], {
                                               engine::FadeTo::create(1.0f, 255),
                                               call([this] {
                                                   restartExplosion();
                                                   playClip(sceneTimeline, "btnBlinks1", true);
                                                   balloonsEnabled = true;
                                               }),
                                           });
}

void GamePlaySceneWedding::releaseVase() {
    // The vase stays disarmed for the half second it glides home, so a tap cannot catch it halfway
    // and set a drag against the running move. The callback arms it again.
    vaseEnabled = false;
    busy = false;
    for (engine::Node* place : vasePlaces)
        if (place)
            place->setOpacity(0);
    levelNodes::runSequence(vase, {
                                      engine::MoveTo::create(kReturnSeconds, kVaseHome),
                                      call([this] {
                                          setShown(vase, false);
                                          playClip(sceneTimeline, "btnBlinks0", true);
                                          vaseEnabled = true;
                                      }),
                                  });
}

bool GamePlaySceneWedding::tapBalloonsButton(engine::Vec2 p) {
    if (!balloonsEnabled || busy || !boxContains(decorationButtons[1], p))
        return false;
    playEffect(kSelection);
    busy = true;
    pauseAt(sceneTimeline, kBalloonsHeldFrame);
    setShown(balloons, true);
    // The pointer marks the target and is part of the hit test in dragBalloons, so it must be
    // shown for as long as the balloons are held.
    setShown(pointer, true);
    return true;
}

void GamePlaySceneWedding::dragBalloons(engine::Vec2 p) {
    if (balloons)
        balloons->setPosition(p);
    // The second vase's place counts as a hit as well as the pointer, which gives the player a
    // wider target.
    if (!levelNodes::boxesIntersect(balloons, vasePlaces[1]) &&
        !levelNodes::boxesIntersect(balloons, pointer))
        return;
    busy = false;
    balloonsEnabled = false;
    setShown(pointer, false);
    playEffect("marriage-scene/speaking/while-decoration (2).mp3");
    // Unlike the vase, which fades out, the balloons themselves stay on show as the decoration.
    // They slide to a fixed spot wherever they were dropped, and the petals button is armed when
    // they get there.
    levelNodes::runSequence(balloons, {
                                          engine::MoveTo::create(0.5f, kBalloonsPlace),
                                          call([this] {
                                              restartExplosion();
                                              playClip(sceneTimeline, "btnBlinks2", true);
                                              petalsEnabled = true;
                                          }),
                                      });
}

// Same pattern as releaseVase: disarmed on the way home, then hidden and armed again with the
// button blinking.
void GamePlaySceneWedding::releaseBalloons() {
    balloonsEnabled = false;
    busy = false;
    setShown(pointer, false);
    levelNodes::runSequence(balloons, {
                                          engine::MoveTo::create(kReturnSeconds, kBalloonsHome),
                                          call([this] {
                                              setShown(balloons, false);
                                              playClip(sceneTimeline, "btnBlinks1", true);
                                              balloonsEnabled = true;
                                          }),
                                      });
}

void GamePlaySceneWedding::tapPetalsButton(engine::Vec2 p) {
    if (!petalsEnabled || !boxContains(decorationButtons[2], p))
        return;
    // The flag goes down first, so a second tap cannot start the ceremony again.
    petalsEnabled = false;
    pauseAt(sceneTimeline, kPetalsFrame);
    levelNodes::restartParticles(roseFalling);
    playEffect(kCompletion);
    startCeremony();
}

// --- The party cracker -----------------------------------------------------------------------

bool GamePlaySceneWedding::tapCrackerArea(engine::Vec2 p) {
    if (!crackerEnabled || busy || !boxContains(crackerArea, p))
        return false;
    // Clears the count left by the strings or rings before the cracker step goes on.
    index = 0;
    playEffect(kSelection);
    busy = true;
    pauseAt(sceneTimeline, kCrackerHeldFrame);
    return true;
}

// The cracker has no target to reach. Each move counts, wherever the finger is, so the pull
// depends on the number of moves and not on the distance.
void GamePlaySceneWedding::dragCracker(engine::Vec2 p) {
    if (partyCracker)
        partyCracker->setPosition(p);
    setShown(crackerParticle, true);
    ++crackerCount;
    // The sound loops, so it is started on the first counted move only. releaseCracker leaves the
    // flag set, which keeps a second pull from laying another loop over the first.
    if (!crackerSoundStarted) {
        crackerSoundStarted = true;
        playEffect("completion-2.mp3", true);
    }
    // With the limit at 259, the 260th counted move pops the cracker.
    if (crackerCount > kCrackerMoves)
        crackerPopped();
}

void GamePlaySceneWedding::releaseCracker() {
    // The count and the looping sound stay: the next pull needs only the remaining moves.
    crackerEnabled = false;
    // After 100 moves and a release, for example, the count stands at 100 and 160 more moves are
    // needed.
    busy = false;
    setShown(crackerParticle, false);
    // As with the vase, the cracker can be taken again only when it is back at its home position.
    levelNodes::runSequence(partyCracker, {
                                              engine::MoveTo::create(kReturnSeconds, kCrackerHome),
                                              call([this] {
                                                  playClip(sceneTimeline, "crackerBlinks", true);
                                                  crackerEnabled = true;
                                              }),
                                          });
}
