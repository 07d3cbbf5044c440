// Level 5's last phases: a shoe design chosen and polished onto the shoe, a flower and a heel
// chosen from their grids and confirmed with the tick, then the closing popup and the
// level-complete popup.
#include <algorithm>
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneShoeMaking.h"
#include "toolkit/LevelNodes.h"
#include "levels/frame/LevelTweaks.h"

using levelNodes::boxesIntersect;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::setShown;
using levelNodes::wait;
using levelTweaks::nudgeOpacity;
using levelTweaks::pauseAt;

namespace {

// Carries the level from a picked shoe to the level-complete popup. Several steps end a timed
// sequence by setting the ready flag of the next step, which clears that flag once it is used. The
// flower and the heel share flyChoice, which flies a picture onto the shoe and then arms the tick.
// chosenIndex is shared as well: it numbers the picture of the current phase and is overwritten by
// the next choice. The waits follow the clips by time alone, so a clip and its wait have to change
// together.
constexpr engine::Vec2 kPolishHome{52, 366};
// The shoe is polished once its opacity has reached this.
constexpr int kPolished = 240;

void showPicture(engine::Sprite* sprite, const std::string& picture) {
    if (!sprite)
        return;
    // polishShoe calls this for each move over the shoe, so the texture is set only when the name
    // differs; a long rub does not set the same picture again and again.
    if (sprite->pictureName() != picture)
        sprite->setTexture(picture);
    sprite->setVisible(true);
}

}  // namespace

// --- The shoe design and the polish ----------------------------------------------------------

void GamePlaySceneShoeMaking::chooseShoe(int shoe) {
    playEffect(kClick);
    // Touch stays off for the 0.8 s of the sequence, so a second shoe cannot be tapped before the
    // polish is offered. The last call turns it on again.
    disableSceneTouch();
    // polishShoe builds its picture path from this number, so shoe 2 gives shoeMaking/2.png. It
    // must not change until the polish is finished.
    chosenIndex = shoe;
    pauseAt(sceneTimeline, 1280);
    runSequence(this, {
                          call([this] { restartExplosion(); }),
                          wait(0.8f),
                          call([this] {
                              playEffect("shoes-making/speaking/polish-shoes.mp3");
                              playClip(buttonBarTimeline, "btnAni3", true);
                              polishReady = true;
                              enableSceneTouch();
                          }),
                      });
}

// Swaps the button icon for the tool itself and moves the hint to the shoe. draggingPolish then
// stays set until shoePolished or releasePolish clears it.
void GamePlaySceneShoeMaking::takePolish() {
    takeTool(polishTool);
    playEffect(kClick);
    draggingPolish = true;
    showHintAt({483, 383});
    setShown(buttonIcons[3], false);
    setShown(polishTool, true);
    pauseAt(buttonBarTimeline, 170);
}

// Does one small step of the rub for a polish held at p. Progress lives in the opacity of shoeNode
// and has no counter of its own, so leaving the shoe and coming back goes on from the opacity
// already reached.
void GamePlaySceneShoeMaking::polishShoe(engine::Vec2 p) {
    if (!polishTool || !shoeNode)
        return;
    polishTool->setPosition(p);
    if (touchSparkle)
        touchSparkle->stopSystem();
    if (!boxesIntersect(polishTool, shoeNode)) {
        // Off the shoe the sound stops; the stars go on until the polish is let go.
        polishSoundOn = false;
        stopAllEffect();
        return;
    }
    setShown(hintHand, false);
    // The looping sound starts once per contact. Without the flag, each move over the shoe would
    // start another copy on top of the first.
    if (!polishSoundOn) {
        polishSoundOn = true;
        playEffect("shoes-making/polish.mp3", true);
    }
    // Resetting a system that is still active would restart the stars at each move, so it is done
    // only after they have stopped.
    if (rubStars && !rubStars->isActive())
        rubStars->resetSystem();
    showPicture(shoeNode, "shoeMaking/" + std::to_string(chosenIndex) + ".png");
    // The test comes before the nudge, so the end falls on the move after the threshold is
    // reached. With a nudge adding its amount, 238 becomes 239, then 240, and the third move finds
    // 240 and finishes.
    if (shoeNode->opacity() >= kPolished) {
        shoePolished();
        return;
    }
    // One step of a cross-fade: the polished shoe comes up while the two base halves go down. The
    // pace depends on the number of touch moves, not on time.
    nudgeOpacity(shoeNode, 1);
    nudgeOpacity(shoeBase[1], -1);
    nudgeOpacity(shoeBase[2], -1);
}

// Ends the rub. polishShoe has already checked polishTool and shoeNode, so they are used here
// without a test; another caller would have to check them first.
void GamePlaySceneShoeMaking::shoePolished() {
    polishSoundOn = false;
    stopAllEffect();
    // The rub ends at 240, short of full opacity. The rest is closed in one go: the base halves
    // drop to 0 and the polished shoe goes to 255.
    for (engine::Node* half : shoeBase)
        if (half)
            half->setOpacity(0);
    shoeNode->setOpacity(255);
    if (rubStars)
        rubStars->stopSystem();
    playEffect("sounds/completion.mp3");
    restartExplosion();
    // The polish step closes before the tool flies home. The flower button opens 1.6 s later,
    // after the 0.4 s flight and the 1.2 s wait.
    polishReady = false;
    draggingPolish = false;
    polishTool->runAction(engine::Sequence::create({
        engine::MoveTo::create(0.4f, kPolishHome),
        engine::Hide::create(),
        call([this] { setShown(buttonIcons[3], true); }),
        wait(1.2f),
        call([this] {
            playClip(buttonBarTimeline, "btnAni4", true);
            flowerButtonReady = true;
        }),
    }));
}

void GamePlaySceneShoeMaking::releasePolish() {
    // stopAllEffect silences the rub, so the flag must fall with it, or the next contact would
    // polish without sound.
    polishSoundOn = false;
    stopAllEffect();
    draggingPolish = false;
    if (rubStars)
        rubStars->stopSystem();
    // The shoe keeps the polish it has; the polish button stays ready.
    returnTool(polishTool, kPolishHome, 3, "btnAni3");
}

// --- Grid choices ----------------------------------------------------------------------------

void GamePlaySceneShoeMaking::flyChoice(const Flight& flight, const std::string& picture) {
    // An earlier choice may have left the tick pulsing. Stopping it here keeps two pulses from
    // running on the same node when scaleUpDown is called below.
    if (tickNode)
        tickNode->stopAllActions();
    if (!flight.flyer)
        return;
    // The callers pass a temporary Flight and the actions run after this method has returned, so
    // the calls hold their own copy.
    Flight f = flight;
    // The picture flies for 0.5 s, is hidden on landing as the same picture appears on the shoe,
    // and goes back unseen in 0.1 s, ready for another choice. Touch and the tick return after
    // about 0.6 s.
    f.flyer->runAction(engine::Sequence::create({
        call([f, picture] { showPicture(f.flyer, picture); }),
        engine::MoveTo::create(0.5f, f.target),
        call([this, f, picture] {
            f.flyer->setVisible(false);
            showPicture(f.onShoe, picture);
            // The heel passes nullptr here and lands without a spoken line; the flower passes one.
            if (f.voice)
                playEffect(f.voice);
        }),
        engine::MoveTo::create(0.1f, f.back),
        call([this, f] {
            restartExplosion();
            playClip(sceneTimeline, f.gridClip, true);
            setShown(tickNode, true);
            enableSceneTouch();
            if (tickNode)
                scaleUpDown(tickNode, 0.9f, 0.7f, 0.5f);
            // A pointer to member lets the same code arm flowerTickReady or heelTickReady, as the
            // caller asked. It is set last, once the picture is on the shoe.
            this->*f.tickReady = true;
        }),
    }));
}

// --- The flower ------------------------------------------------------------------------------

void GamePlaySceneShoeMaking::openFlowerGrid() {
    playEffect(kClick);
    flowerButtonReady = false;
    pauseAt(buttonBarTimeline, 220);
    runSequence(this, {
                          call([this] {
                              playEffect("popup-come.mp3");
                              playClip(sceneTimeline, "flowerGridCoMe", false);
                          }),
                          wait(1.2f),
                          call([this] { playClip(sceneTimeline, "flowerAni", true); }),
                      });
}

void GamePlaySceneShoeMaking::chooseFlower(int flower) {
    playEffect(kClick);
    disableSceneTouch();
    pauseAt(sceneTimeline, 1350);
    // A tick left from an earlier flower is disarmed while the new one is on its way; flyChoice
    // arms it again after the landing.
    flowerTickReady = false;
    flowerIndex = flower;
    // The picture number is one higher than the flower's index: flower 0 gives flowers/1.png. From
    // here on chosenIndex no longer holds the shoe, while flowerIndex keeps the flower.
    chosenIndex = flower + 1;
    flyChoice({flowerFlyer,
               flowerNode,
               {496, 270},
               {880, 349},
               "flowerAni",
               "shoes-making/speaking/apply-on-decoration (1).mp3",
               &GamePlaySceneShoeMaking::flowerTickReady},
              "flowers/" + std::to_string(chosenIndex) + ".png");
}

void GamePlaySceneShoeMaking::putTickAway() {
    setShown(tickNode, false);
    if (tickNode)
        tickNode->stopAllActions();
}

void GamePlaySceneShoeMaking::confirmFlower() {
    playEffect(kClick);
    flowerTickReady = false;
    putTickAway();
    // The grid has 1.0 s to leave and the heel window 1.2 s to come, so the heel cutter is ready
    // 2.2 s after the tick.
    runSequence(this, {
                          call([this] {
                              restartExplosion();
                              playEffect("whooshOut.mp3");
                              playClip(sceneTimeline, "flowerMoveOut", false);
                              setShown(tickNode, false);
                              enableSceneTouch();
                          }),
                          wait(1.0f),
                          call([this] { playClip(sceneTimeline, "heelWindowCome", false); }),
                          wait(1.2f),
                          call([this] {
                              playClip(sceneTimeline, "cutter1Ani", true);
                              heelCutterReady = true;
                          }),
                      });
}

// --- The heel and the end --------------------------------------------------------------------

void GamePlaySceneShoeMaking::cutHeel() {
    playEffect(kClick);
    heelCutterReady = false;
    pauseAt(sceneTimeline, 1560);
    // The cutter sound runs from 1.2 s to 9.7 s and ends through stopAllEffect, which silences
    // other effects too. The heel button is ready at 10.2 s.
    runSequence(this, {
                          wait(1.2f),
                          call([this] {
                              playEffect(kCutterSound, true);
                              playClip(sceneTimeline, "cutterMove", false);
                          }),
                          wait(8.5f),
                          call([this] {
                              stopAllEffect();
                              restartExplosion();
                          }),
                          wait(0.5f),
                          call([this] {
                              playClip(buttonBarTimeline, "btnAni5", true);
                              heelButtonReady = true;
                          }),
                      });
}

void GamePlaySceneShoeMaking::openHeelGrid() {
    playEffect(kClick);
    heelButtonReady = false;
    pauseAt(buttonBarTimeline, 270);
    runSequence(this, {
                          call([this] { playClip(sceneTimeline, "heelgridCome", false); }),
                          wait(1.2f),
                          call([this] { playClip(sceneTimeline, "heelANi", true); }),
                      });
}

void GamePlaySceneShoeMaking::chooseHeel(int heel) {
    playEffect(kClick);
    disableSceneTouch();
    pauseAt(sceneTimeline, 1950);
    heelTickReady = false;
    // Unlike the flower, the heel's number goes into the path unchanged: heel 3 gives heels/3.png.
    chosenIndex = heel;
    flyChoice({heelFlyer,
               heelNode,
               {357, 264},
               {906, 354},
               "heelANi",
               nullptr,
               &GamePlaySceneShoeMaking::heelTickReady},
              "heels/" + std::to_string(chosenIndex) + ".png");
}

void GamePlaySceneShoeMaking::confirmHeel() {
    playEffect(kClick);
    heelTickReady = false;
    putTickAway();
    setShown(buttonBar, false);
    runSequence(
        this, {
                  call([this] {
                      restartExplosion();
                      playClip(sceneTimeline, "heelgridMoveOut", false);
                      setShown(tickNode, false);
                      enableSceneTouch();
                      playClip(endPopupTimeline, "newpopup", false);
                      // Runs beside the outer sequence, so its 1.0 s does not add to the 4.66 s.
                      // Counted from this call, the popup sound comes at 1.0 s and the
                      // level-complete popup at 4.66 s.
                      runSequence(this, {wait(1.0f), call([this] { playEffect("popup22.mp3"); })});
                  }),
                  wait(4.66f),
                  call([this] { showLevelComplete(); }),
              });
}
