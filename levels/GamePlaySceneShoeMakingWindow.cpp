// Level 5's first phases: the cutter dragged onto the curved glass and tapped to cut it out, the
// needle dragged onto it and tapped twice, and the three laces threaded in order.
#include <string>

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
using levelTweaks::pauseAt;

namespace {

// Leads the player from the glass to the shoe grid. Dragging a tool until its box meets the glass
// ends the drag and starts a clip, and a timed sequence then sets the flag that allows the next
// tap, lace or tool. These steps share the scene timeline, so a tap parks it on a fixed frame
// before another clip plays. The sequences run on the tool nodes, and the needle's node carries
// the laces too. Nothing here listens for the end of a clip, so a clip and its wait have to change
// together.
constexpr engine::Vec2 kGlassHint{508, 396};

}  // namespace

// --- The glass window ------------------------------------------------------------------------

void GamePlaySceneShoeMaking::takeCutter() {
    takeTool(cutterTool);
    playEffect(kClick);
    draggingCutter = true;
    showHintAt(kGlassHint);
    // The icon leaves the bar while the tool is out; tapCutterOnGlass shows it again after the
    // second cut.
    setShown(buttonIcons[1], false);
    setShown(cutterTool, true);
    pauseAt(buttonBarTimeline, 70);
}

// Moves the cutter with the finger until its box first meets the glass, then ends the drag by
// itself without waiting for the finger to lift.
void GamePlaySceneShoeMaking::dragCutter(engine::Vec2 p) {
    if (!cutterTool)
        return;
    cutterTool->setPosition(p);
    if (touchSparkle)
        touchSparkle->stopSystem();
    if (!boxesIntersect(cutterTool, glassWindow))
        return;
    if (!cutterSoundOn) {
        cutterSoundOn = true;
        playEffect(kCutterSound, true);
    }
    // Both flags fall at the first contact, before the sequence starts. If they stayed set, later
    // moves of the same touch could start the cut again.
    draggingCutter = false;
    cutterReady = false;
    setShown(hintHand, false);
    // The first cut gets 6.8333 s. Only then does the sound stop and cutterAgainReady allow the
    // tap for the second cut.
    runSequence(cutterTool, {
                                call([this] { playClip(sceneTimeline, "cutterMove1", false); }),
                                wait(6.8333f),
                                call([this] {
                                    stopAllEffect();
                                    restartExplosion();
                                    playClip(sceneTimeline, "cutterAni", true);
                                    cutterAgainReady = true;
                                }),
                            });
}

void GamePlaySceneShoeMaking::tapCutterOnGlass() {
    playEffect(kClick);
    cutterAgainReady = false;
    // Parks the timeline to leave the waiting clip cutterAni, then starts the second cut from its
    // own clip.
    pauseAt(sceneTimeline, 295);
    playClip(sceneTimeline, "cutterMove2", false);
    playEffect(kCutterSound, true);
    // Counted from the tap, the cut ends at 7.666 s, the burst follows at 8.766 s, and the needle
    // is ready at 9.166 s.
    runSequence(cutterTool, {
                                wait(7.666f),
                                call([this] {
                                    stopAllEffect();
                                    // The cutter is hidden and not removed, because the remaining
                                    // steps of this sequence still run on it.
                                    setShown(cutterTool, false);
                                    setShown(buttonIcons[1], true);
                                    playClip(sceneTimeline, "windowMoveout", false);
                                }),
                                wait(1.1f),
                                call([this] { restartExplosion(); }),
                                wait(0.4f),
                                call([this] {
                                    playClip(sceneTimeline, "lacesScreenCome", false);
                                    playEffect("shoes-making/speaking/while-needle-working.mp3");
                                    playClip(buttonBarTimeline, "btnAni2", true);
                                    needleReady = true;
                                }),
                            });
}

// --- The needle and the laces ----------------------------------------------------------------

void GamePlaySceneShoeMaking::takeNeedle() {
    takeTool(needleTool);
    playEffect(kClick);
    draggingNeedle = true;
    showHintAt(kGlassHint);
    setShown(buttonIcons[2], false);
    setShown(needleTool, true);
    pauseAt(buttonBarTimeline, 120);
}

void GamePlaySceneShoeMaking::dragNeedle(engine::Vec2 p) {
    if (!needleTool)
        return;
    needleTool->setPosition(p);
    if (touchSparkle)
        touchSparkle->stopSystem();
    if (!boxesIntersect(needleTool, glassWindow))
        return;
    // As with the cutter, contact closes the drag at once, so the clip below starts a single time.
    draggingNeedle = false;
    needleReady = false;
    setShown(hintHand, false);
    // The two waits add up: 1.666 s for the clip and a pause of 0.7 s, so the next tap is accepted
    // 2.366 s after contact.
    runSequence(needleTool, {
                                call([this] { playClip(sceneTimeline, "needleMove1", false); }),
                                wait(1.666f),
                                wait(0.7f),
                                call([this] {
                                    playClip(sceneTimeline, "nedleAni1", true);
                                    needleTap2Ready = true;
                                }),
                            });
}

// The second of three needle moves. The drag's contact made the first, so needleTap2Ready belongs
// to the player's first tap on the needle. The third move is allowed after 1.8333 s plus 0.7 s.
void GamePlaySceneShoeMaking::tapNeedleSecond() {
    playEffect(kClick);
    needleTap2Ready = false;
    pauseAt(sceneTimeline, 770);
    playClip(sceneTimeline, "needleMove2", false);
    runSequence(needleTool, {
                                wait(1.8333f),
                                wait(0.7f),
                                call([this] {
                                    playClip(sceneTimeline, "needleAn2", true);
                                    needleTap3Ready = true;
                                }),
                            });
}

void GamePlaySceneShoeMaking::tapNeedleThird() {
    playEffect(kClick);
    needleTap3Ready = false;
    pauseAt(sceneTimeline, 910);
    playClip(sceneTimeline, "needleMove3", false);
    // The needle's icon returns at 2.1666 s. After another 0.7 s the hint points at the first lace
    // and laceReady[1] opens it; index 1 is right because threadLace counts laces from 1.
    runSequence(needleTool, {
                                wait(2.1666f),
                                call([this] {
                                    setShown(buttonIcons[2], true);
                                    restartExplosion();
                                }),
                                wait(0.7f),
                                call([this] {
                                    showHintAt({474, 216});
                                    laceReady[1] = true;
                                }),
                            });
}

// Threads one lace and opens the next, or brings in the shoe grid after the last. lace must lie in
// 1 to 3: the tables are read at lace - 1, but laceReady at lace itself.
void GamePlaySceneShoeMaking::threadLace(int lace) {
    // Each lace holds the stage on its own frame, which shows it threaded.
    static constexpr int kThreadedFrame[] = {1055, 1060, 1065};
    // Hint heights for the lace that follows: lace 1 leads to 350 and lace 2 to 490. The last lace
    // has no entry, so the table is read only inside the test against kCount. A larger kCount
    // would need more entries here and in kThreadedFrame.
    static constexpr float kNextHintY[] = {350, 490};
    playEffect("shoes-making/strips-ok.mp3");
    laceReady[lace] = false;
    pauseAt(sceneTimeline, kThreadedFrame[lace - 1]);
    setShown(hintHand, false);
    if (lace < laceHoles.kCount) {
        int next = lace + 1;
        float hintY = kNextHintY[lace - 1];
        // The call runs 0.4 s later, when the locals are gone, so next and hintY are captured by
        // value. After lace 1 it opens laceReady[2] with the hint at 474, 350.
        runSequence(needleTool, {wait(0.4f), call([this, next, hintY] {
                                     showHintAt({474, hintY});
                                     laceReady[next] = true;
                                 })});
        return;
    }
    // After the last lace the window leaves at 0.4 s, the burst comes at 1.4 s, the shoe grid at
    // 1.8 s, and its waiting clip shoesAni at 3.0 s.
    runSequence(needleTool, {
                                wait(0.4f),
                                call([this] { playClip(sceneTimeline, "lacesWindowOut", false); }),
                                wait(1.0f),
                                call([this] { restartExplosion(); }),
                                wait(0.4f),
                                call([this] { playClip(sceneTimeline, "shoeGridcome", false); }),
                                wait(1.2f),
                                call([this] { playClip(sceneTimeline, "shoesAni", true); }),
                            });
}
