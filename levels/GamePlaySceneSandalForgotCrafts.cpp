// Level 4's last phases: the cake dragged to its place and lit, the doll drawn and cut out, the
// lamps coloured by three pencils, and the closing chain of speech popups that ends with the
// level-complete popup.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/Composite.h"
#include "engine/scene/ParticleSystem.h"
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
using levelTweaks::nudgeOpacity;
using levelTweaks::pauseAt;
using storySounds::kCompletion;
using storySounds::kPopupComes;
using storySounds::kSelection;

namespace {

// Carries the level from the cake to its end: drag the cake, light it, draw and cut the doll,
// colour the lamps, then play the closing chain. Each dragged tool has a take, a move and a
// release method; the move method notices the goal, clears the ready and drag flags, sends the
// tool home and starts a timed sequence that arms the next step. Letting go early leaves the ready
// flag set, so the tool can be picked up again. Drawing progress is kept in the opacity of the
// line itself, so it survives a release.
constexpr engine::Vec2 kItem3Home{68.64f, 315.63f};
constexpr engine::Vec2 kDollPencilHome{295.59f, 485.81f};
constexpr const char* kPencilSound = "bride-come/Pencil Sounds.mp3";
// A drawing is finished once the line's opacity has reached this.
constexpr int kDrawingDone = 240;

// What each lamp pencil does: the frame it holds the lamp timeline at when taken, the lamps of
// "Maingrid" it colours and where it goes back to.
struct PencilPlan {
    // The pencil's attract clip runs on this same timeline, so holding it at a frame also ends the
    // clip while the pencil is in the hand.
    int heldFrame;
    // Both ends are included. The three ranges 1 to 1, 2 to 4 and 5 to 6 cover the six lamps
    // without overlap.
    int firstLamp, lastLamp;
    engine::Vec2 home;
};
constexpr PencilPlan kPencils[] = {
    {40, 1, 1, {293.9f, 175.93f}},
    {90, 2, 4, {374.49f, 175.93f}},
    {140, 5, 6, {448.77f, 175.93f}},
};

// Pencils count from 1 and the table from 0, so pencil 2 reads row 1. A number outside 1 to 3 is
// pulled to the nearest row instead of reading past the table.
const PencilPlan& planOf(int pencil) {
    return kPencils[std::clamp(pencil, 1, 3) - 1];
}

void setOpacityOf(engine::Node* node, int opacity) {
    // The cast keeps the low eight bits, so callers must stay within 0 to 255; 256 would come out
    // as 0.
    if (node)
        node->setOpacity(static_cast<std::uint8_t>(opacity));
}

}  // namespace

// --- Phase 4: the cake -----------------------------------------------------------------------

void GamePlaySceneSandalForgot::takeItem3() {
    takeTool(items[3]);
    playEffect(kSelection);
    pauseAt(sceneTimeline, 730);
    setShown(handPointer, true);
    draggingItem3 = true;
}

void GamePlaySceneSandalForgot::dragItem3(engine::Vec2 p) {
    engine::Node* cake = items[3];
    if (!cake)
        return;
    // Moved before the test, because the overlap is measured on the cake's new box.
    cake->setPosition(p);
    if (!boxesIntersect(cake, cakeItems[1]))
        return;
    playEffect(kCompletion);
    setShown(handPointer, false);
    setShown(cake, false);
    setShown(cakeItems[1], true);
    // Clearing both flags ends the drag while the finger is still down: further moves skip the
    // cake, the lift doesn't release it, and this chain can't start twice.
    itemReady[3] = false;
    draggingItem3 = false;
    // The dragged cake is hidden by now and its trip takes 0.3 s. It is shown again at 0.5 s, when
    // it is already back in the strip, so the flight isn't seen.
    sendToolHome(cake, kItem3Home, 0.3f, {});
    runSequence(this, {
                          wait(0.5f),
                          call([this] {
                              restartExplosion();
                              setShown(items[3], true);
                          }),
                          wait(1.0f),
                          call([this] {
                              playClip(sceneTimeline, "itemAni4", true);
                              itemReady[4] = true;
                          }),
                      });
}

// Runs for a cake let go before it reached its place. The callback restarts the attract clip after
// the return, once the timeline is free to be moved on from the held frame.
void GamePlaySceneSandalForgot::releaseItem3() {
    rubSoundOn = false;
    stopAllEffect();
    draggingItem3 = false;
    setShown(handPointer, false);
    sendToolHome(items[3], kItem3Home, 0.3f,
                 [this] { playClip(sceneTimeline, "itemAni3", false); });
}

void GamePlaySceneSandalForgot::tapItem4() {
    // The match box comes in and blinks on the same cake timeline. matchReady is passed by
    // reference and set a second later, which works because it is a member and not a local.
    openItem(4, 780, cakeTimeline, "MatchBoxComing", cakeTimeline, "CakeItemAni2", matchReady);
}

void GamePlaySceneSandalForgot::lightMatch() {
    pauseAt(cakeTimeline, 70);
    playClip(cakeTimeline, "FireStar", false);
    playEffect("bride-come/match-box.mp3", true);
    // Cleared at once so that a second tap during the long burn can't start a second chain.
    matchReady = false;
    // The looped match sound is cut at 8 s; the cake moves at 9 s, the doll's background comes at
    // 10 s, and the doll pencil is armed at 11 s.
    runSequence(this, {
                          wait(8.0f),
                          call([this] {
                              stopAllEffect();
                              playEffect("bride-come/fire-done.mp3");
                              restartExplosion();
                          }),
                          wait(1.0f),
                          call([this] {
                              playEffect(kPopupComes);
                              playClip(cakeTimeline, "MoveOnTable", false);
                          }),
                          wait(1.0f),
                          call([this] { playClip(cakeTimeline, "MakingDollBgComing", false); }),
                          wait(1.0f),
                          call([this] {
                              playClip(cakeTimeline, "btnAni1", true);
                              cakeButtonReady[1] = true;
                          }),
                      });
}

// --- Phase 5: the doll -----------------------------------------------------------------------

void GamePlaySceneSandalForgot::takeDollPencil() {
    takeTool(cakeButtons[1]);
    pauseAt(cakeTimeline, 470);
    // The hand is placed anew here because earlier steps leave it elsewhere. It goes away when the
    // pencil first touches the outline.
    showHandOver(dollOutline);
    drawingDoll = true;
}

void GamePlaySceneSandalForgot::drawDoll(engine::Vec2 p) {
    engine::Node* pencil = cakeButtons[1];
    if (!pencil)
        return;
    pencil->setPosition(p);
    if (!boxesIntersect(pencil, dollOutline)) {
        // Clearing the flag along with the sound lets the loop start again when the pencil comes
        // back over the outline. The line keeps the opacity it has gained.
        rubSoundOn = false;
        stopAllEffect();
        return;
    }
    startRubSound(kPencilSound, handPointer);
    // Progress is one step of opacity per move over the outline. At 239 the move raises it to 240,
    // and the following move finds the limit reached and finishes the drawing. A missing line
    // finishes at the first touch of the outline.
    if (dollLine && dollLine->opacity() < kDrawingDone) {
        countRubMove();
        nudgeOpacity(dollLine, 1);
        return;
    }
    dollDrawn();
}

void GamePlaySceneSandalForgot::dollDrawn() {
    endRub();
    // Drawing stops at 240, so the last part up to full opacity is set in one go.
    setOpacityOf(dollLine, 255);
    cakeButtonReady[1] = false;
    drawingDoll = false;
    // No callback this time: the pencil's step is over, so its attract clip must not come back.
    // After 0.3 + 1 = 1.3 s the cutter is armed instead.
    sendToolHome(cakeButtons[1], kDollPencilHome, 0.3f, {});
    runSequence(this, {
                          wait(0.3f),
                          call([this] { restartExplosion(); }),
                          wait(1.0f),
                          call([this] {
                              playClip(cakeTimeline, "btnAni2", true);
                              cakeButtonReady[2] = true;
                          }),
                      });
}

void GamePlaySceneSandalForgot::releaseDollPencil() {
    // Unlike endRub(), this leaves rubCount alone, so the next stretch of drawing continues the
    // count towards the next cue.
    rubSoundOn = false;
    stopAllEffect();
    drawingDoll = false;
    setShown(handPointer, false);
    sendToolHome(cakeButtons[1], kDollPencilHome, 0.3f,
                 [this] { playClip(cakeTimeline, "btnAni1", false); });
}

void GamePlaySceneSandalForgot::cutDoll() {
    pauseAt(cakeTimeline, 520);
    playClip(cakeTimeline, "CutterWorking", false);
    playEffect("bride-come/scissor-loop.mp3", true);
    cakeButtonReady[2] = false;
    // The scissor loop has no end of its own and is stopped after 8.1666 s. Item 5 is armed 1.3333
    // s later, about 9.5 s after the tap.
    runSequence(this, {
                          wait(8.1666f),
                          call([this] { stopAllEffect(); }),
                          wait(1.3333f),
                          call([this] {
                              restartExplosion();
                              playClip(sceneTimeline, "itemAni5", true);
                              itemReady[5] = true;
                          }),
                      });
}

// --- Phase 6: the lamps ----------------------------------------------------------------------

void GamePlaySceneSandalForgot::tapItem5() {
    playEffect(kSelection);
    pauseAt(sceneTimeline, 830);
    // Pencil 1 uses this hand as its hint, and takePencil() only shows it without moving it, so
    // its place is set here.
    if (handPointer)
        handPointer->setPosition(543, 416);
    playClip(sceneTimeline, "lampBgComing", false);
    itemReady[5] = false;
    runSequence(this, {wait(1.0f), call([this] {
                           playClip(lampTimeline, "PencilAni1", true);
                           pencilReady[1] = true;
                       })});
}

// Pencil 1 is guided by the general hand, pencils 2 and 3 by the lamp hand. Taking, drawing and
// releasing all ask here, so the hand that was shown is also the one hidden.
engine::Node* GamePlaySceneSandalForgot::pencilHint(int pencil) const {
    return pencil == 1 ? handPointer : lampHand;
}

void GamePlaySceneSandalForgot::takePencil(int pencil) {
    takeTool(pencils[pencil]);
    playEffect(kSelection);
    pauseAt(lampTimeline, planOf(pencil).heldFrame);
    setShown(pencilHint(pencil), true);
    // pencilReady stays set until the lamps are done, which allows any number of pick-ups.
    drawingLamp[pencil] = true;
}

void GamePlaySceneSandalForgot::drawLampLine(engine::Vec2 p, int pencil) {
    engine::Node* tool = pencils[pencil];
    engine::Node* line = lampLines[pencil];
    // Without the pencil or its line nothing happens, and the step can't finish.
    if (!tool || !line)
        return;
    tool->setPosition(p);
    if (!boxesIntersect(tool, line)) {
        rubSoundOn = false;
        stopAllEffect();
        return;
    }
    startRubSound(kPencilSound, pencilHint(pencil));
    // The finishing test comes before the step, so the move after the one that reaches 240
    // completes the pencil.
    if (line->opacity() >= kDrawingDone) {
        lampsColoured(pencil);
        return;
    }
    countRubMove();
    nudgeOpacity(line, 1);
    const PencilPlan& plan = planOf(pencil);
    // The lamps change together with the line. For pencil 2 each counted move takes one step from
    // plain lamps 2, 3 and 4 and gives one to their coloured twins.
    for (int n = plan.firstLamp; n <= plan.lastLamp; ++n) {
        nudgeOpacity(plainLamps[n], -1);
        nudgeOpacity(colourLamps[n], 1);
    }
}

void GamePlaySceneSandalForgot::lampsColoured(int pencil) {
    endRub();
    const PencilPlan& plan = planOf(pencil);
    setOpacityOf(lampLines[pencil], 255);
    for (int n = plan.firstLamp; n <= plan.lastLamp; ++n) {
        // The steps end short of the full range, so the plain lamps are taken to 0 and the
        // coloured ones to 255, leaving no trace of the old picture.
        setOpacityOf(plainLamps[n], 0);
        setOpacityOf(colourLamps[n], 255);
    }
    pencilReady[pencil] = false;
    drawingLamp[pencil] = false;
    sendToolHome(pencils[pencil], plan.home, 0.3f, {});
    // Leaves before next is worked out: there is no fourth pencil, and pencilReady has no place
    // for one.
    if (pencil == 3) {
        playEffect("bride-come/speaking/when-lamp-done.mp3");
        startClosingChain();
        return;
    }
    // The lamp hand was looping the clip for pencil 2; it changes before pencil 3 is armed and the
    // hand can be shown again.
    if (pencil == 2)
        playClip(lampHandTimeline, "HandAni2", true);
    int next = pencil + 1;
    // After pencil 1, next is 2: the explosion comes at 0.3 s, then at 1.3 s "PencilAni2" loops
    // and pencilReady[2] is set.
    runSequence(this, {
                          wait(0.3f),
                          call([this] { restartExplosion(); }),
                          wait(1.0f),
                          call([this, next] {
                              playClip(lampTimeline, "PencilAni" + std::to_string(next), true);
                              pencilReady[next] = true;
                          }),
                      });
}

void GamePlaySceneSandalForgot::releasePencil(int pencil) {
    rubSoundOn = false;
    stopAllEffect();
    drawingLamp[pencil] = false;
    setShown(pencilHint(pencil), false);
    // Built as a local string and copied into the callback, which runs after this method has
    // returned.
    std::string attract = "PencilAni" + std::to_string(pencil);
    sendToolHome(pencils[pencil], planOf(pencil).home, 0.3f,
                 [this, attract] { playClip(lampTimeline, attract, false); });
}

// --- Phase 7: the closing chain --------------------------------------------------------------

void GamePlaySceneSandalForgot::startClosingChain() {
    // The path ends in a space on purpose of the file names: adding "(4).mp3" gives "popups
    // (4).mp3". The callbacks copy it because they outlive this method.
    const std::string popupSounds = "popupSounds/ball room-sandal-forgeot/popups ";
    // Makes a callback that plays one clip of the stage. It keeps the bare pointer to the name, so
    // it must be given string literals and not temporary strings.
    auto scene = [this](const char* clip) {
        return [this, clip] { playClip(sceneTimeline, clip, false); };
    };
    auto girlsClip = [this](const char* clip) {
        return [this, clip] { playClip(girlsTimeline, clip, false); };
    };
    // Each entry: seconds since the third lamp was finished, and what happens then.
    const std::vector<std::pair<float, std::function<void()>>> chain = {
        {0.3f, [this] { restartExplosion(); }},
        {1.3f, [this] { playClip(lampTimeline, "LampMoveOnWall", false); }},
        {2.8f, scene("RemoveButton")},
        {3.8f, [this] { restartExplosion(); }},
        {4.8f, girlsClip("BoyComing")},
        {7.8f, scene("PopUpComing1")},
        {8.8f,
         [this, popupSounds] {
             playClip(popupTimelines[1], "LipAni1", true);
             playEffect(popupSounds + "(4).mp3");
         }},
        {10.8f,
         [this] {
             // Each popup's speech is stopped by time, not when the sound ends: this one starts at
             // 8.8 s and is cut at 10.8 s. A longer recording needs this entry and the later ones
             // moved.
             stopAllEffect();
             playClip(sceneTimeline, "PopUpOut1", false);
         }},
        {12.3f,
         [this] {
             // The text is changed after the popup has gone out at 10.8 s, ready for the same
             // popup's next entrance.
             playClip(popupTimelines[1], "ChangeText1", false);
             playClip(girlsTimeline, "GirlBack", false);
         }},
        {13.8f,
         [this] {
             playClip(girlsTimeline, "GirlComing2", false);
             playEffect("bride-come/speaking/when-our-main-girl-come.mp3");
         }},
        {16.8f, scene("PopUpComing2")},
        {17.8f,
         [this, popupSounds] {
             playClip(popupTimelines[1], "LipAni2", true);
             playEffect(popupSounds + "(1).mp3");
         }},
        {19.8f,
         [this] {
             stopAllEffect();
             playClip(sceneTimeline, "PopUpOut2", false);
         }},
        {22.3f,
         [this] {
             playClip(popupTimelines[1], "ChangeText2", false);
             playClip(sceneTimeline, "PopUpComing3", false);
         }},
        {23.3f,
         [this, popupSounds] {
             playClip(popupTimelines[2], "LipAni1", true);
             playEffect(popupSounds + "(2).mp3");
         }},
        {30.3f,
         [this] {
             stopAllEffect();
             // Popup 2 speaks just once, from 23.3 s to 30.3 s. Its looping lip clip is ended by
             // holding the timeline at a frame.
             pauseAt(popupTimelines[2], 200);
             playClip(sceneTimeline, "PopUpOut3", false);
         }},
        {31.3f, girlsClip("girlComingBack")},
        {34.8f, scene("PopUpComing4")},
        {35.8f,
         [this, popupSounds] {
             playClip(popupTimelines[1], "LipAni3", true);
             playEffect(popupSounds + "(3).mp3");
         }},
        {37.8f,
         [this] {
             stopAllEffect();
             playClip(sceneTimeline, "PopUpOut2", false);
         }},
        {38.8f, [this] { showLevelComplete(); }},
    };
    std::vector<engine::FiniteTimeAction*> steps;
    float previous = 0;
    for (const auto& [at, step] : chain) {
        // The table holds times from the start, while a sequence needs gaps: 0.3, 1.3 and 2.8
        // become waits of 0.3, 1.0 and 1.5 s. Entries must therefore stay in ascending order, or a
        // wait would turn negative.
        steps.push_back(wait(at - previous));
        steps.push_back(call(step));
        previous = at;
    }
    runAction(engine::Sequence::create(steps));
}
