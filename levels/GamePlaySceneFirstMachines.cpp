// Level 1's three machines: the pattern every machine step follows, the first machine, the
// paste machine and the juice machine's milk, apples and chair.
#include <iterator>

#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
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

// A full turn in five seconds is 72 degrees a second, so the 2.5 seconds the rings run for an
// apple make half a turn.
constexpr float kRingTurnSeconds = 5.0f;

// Each row gives the flag that arms the step, the clip at the tap, the clip one second later, the
// wait before the voice, the voice, and the flag to arm next. A row's next must be the flag of the
// row below; null marks the last step and makes testFirstMachine add the machine's ending.
const Level::MachineStep kFirstMachine[] = {
    {&Level::part1Ready1, "pickerback1", "pickerCome1", 2.5f, kVoice1, &Level::part1Ready2},
    {&Level::part1Ready2, "pickerback2", "pickerCome2", 2.5f, kVoice3, &Level::part1Ready3},
    {&Level::part1Ready3, "pickerback3", "pickerCome3", 2.5f, kVoice4, &Level::part1Ready4},
    {&Level::part1Ready4, "pickerback4", "pickerCome4", 2.5f, kVoice1, &Level::part1Ready5},
    {&Level::part1Ready5, "pickerback5", "pickerCome5", 2.5f, kVoice3, nullptr},
};

// Clip names are the same as the first machine's, but they are played on machine2's own timeline.
// The last step waits 3.5 seconds, so its voice comes 5.5 seconds after the tap instead of 4.5.
const Level::MachineStep kSecondMachine[] = {
    {&Level::part2Ready1, "pickerback1", "pickerCome1", 2.5f, kVoice1, &Level::part2Ready2},
    {&Level::part2Ready2, "pickerback2", "pickerCome2", 2.5f, kVoice4, &Level::part2Ready3},
    {&Level::part2Ready3, "pickerback3", "pickerCome3", 3.5f, kVoice3, nullptr},
};

// The apples have no come clip; the last one arms the chair instead of the next apple.
const Level::MachineStep kApples[] = {
    {&Level::part3Ready1, "pickApple1", nullptr, 0.0f, kVoice3, &Level::part3Ready2},
    {&Level::part3Ready2, "pickApple2", nullptr, 0.0f, kVoice4, &Level::part3Ready3},
    {&Level::part3Ready3, "pickApple3", nullptr, 0.0f, kVoice4, nullptr},
};

// Joins a tail to a chain so that both run as one Sequence, with the tail's first wait counting
// from the last call before it.
void append(std::vector<engine::FiniteTimeAction*>& steps,
            std::vector<engine::FiniteTimeAction*> more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

}  // namespace

// --- Step tests ------------------------------------------------------------------------------

void GamePlaySceneFirst::testFirstMachine(engine::Vec2 p) {
    // Only the last step gets an ending, and its actions are created only when that step is
    // tapped. The next flag is set in a delayed call, so one touch runs no more than one row
    // although every row tests the same box.
    for (const MachineStep& step : kFirstMachine)
        if (this->*step.flag && levelNodes::boxContains(machine1.rect, p))
            tapMachine(machine1, step, step.next ? Steps{} : endOfFirstMachine(), false);
}

// Same pattern as the first machine; the final argument adds the liquid sound to each step.
void GamePlaySceneFirst::testSecondMachine(engine::Vec2 p) {
    for (const MachineStep& step : kSecondMachine)
        if (this->*step.flag && levelNodes::boxContains(machine2.rect, p))
            tapMachine(machine2, step, step.next ? Steps{} : endOfSecondMachine(), true);
}

void GamePlaySceneFirst::testThirdMachine(engine::Vec2 p) {
    // The juice machine's turn goes from the milk to the three apples, then to the chair twice.
    // Each tap arms its successor in a delayed call.
    if (milkReady && levelNodes::boxContains(milkPack, p))
        tapMilk();
    for (const MachineStep& step : kApples)
        if (this->*step.flag && levelNodes::boxContains(machine3.rect, p))
            tapApples(machine3, step);
    // Both chair steps test the same node. It takes two taps because tapChairFirst sets
    // chairReady2 two seconds later, not during this touch.
    if (chairReady1 && levelNodes::boxContains(chair, p))
        tapChairFirst();
    if (chairReady2 && levelNodes::boxContains(chair, p))
        tapChairSecond();
}

// --- The machine step ------------------------------------------------------------------------

void GamePlaySceneFirst::tapMachine(const Machine& machine, const MachineStep& step, Steps ending,
                                    bool liquidWhileComing) {
    // Common step of the first two machines. From the tap: the come clip at 1.0 second, fairy and
    // rings at 2.0, the voice after step.waitBeforeVoice more, and one second later the next step
    // or the ending. With a wait of 2.5 the voice falls at 4.5 and the next flag at 5.5 seconds.
    playEffect(kMachineMoves);
    // Cleared before the chain starts, so taps while the machine works can't start a second chain
    // on the same timeline and rings.
    this->*step.flag = false;
    playClip(machine.timeline, step.tapClip, false);
    setShown(machine.hand, false);

    // The machines are members of the layer, so the chain may keep pointers to them.
    const Machine* m = &machine;
    Steps steps = {
        wait(1.0f),
        call([this, m, clip = step.comeClip, liquidWhileComing] {
            playClip(m->timeline, clip, false);
            // Counted from the come clip: the sound runs from 3.0 to 4.0 seconds after the tap.
            // Its closing stopAllEffect so comes before the voice, at 4.5 seconds at the earliest,
            // and does not cut it off.
            if (liquidWhileComing)
                runLiquidSound(2.0f);
        }),
        wait(1.0f),
        call([this, m] {
            playClip(m->fairyTimeline, kWorking, true);
            startRings(*m);
        }),
        wait(step.waitBeforeVoice),
        call([this, voice = step.voice] {
            playEffect(voice);
            restartExplosion();
        }),
    };
    if (step.next) {
        append(steps, {wait(1.0f), call([this, m, next = step.next] {
                           stopRings(*m);
                           playClip(m->fairyTimeline, kFlying, true);
                           setShown(m->hand, true);
                           // Armed together with the hand and after the rings have been stopped,
                           // so the next tap finds the machine at rest.
                           this->*next = true;
                       })});
    } else {
        // On this branch the rings are still turning and the fairy still works; an ending passed
        // in has to stop both, as endOfFirstMachine and endOfSecondMachine do.
        append(steps, std::move(ending));
    }
    runAction(engine::Sequence::create(steps));
}

// Tail for the last step of machine 1. It sends that machine off, brings the second one and its
// fairy in, and arms it 1.0 + 2.5 + 1.5 + 2.0 = 7 seconds after the last voice.
GamePlaySceneFirst::Steps GamePlaySceneFirst::endOfFirstMachine() {
    return {
        wait(1.0f),
        call([this] {
            stopRings(machine1);
            playClip(fairy1Timeline, kFlying, true);
            playClip(sceneTimeline, "part1Back", false);
        }),
        wait(2.5f),
        call([this] { playClip(sceneTimeline, "part2Come", false); }),
        wait(1.5f),
        call([this] {
            playClip(part2Timeline, kFairyComeClip, false);
            playClip(fairy2Timeline, kFlying, true);
        }),
        wait(2.0f),
        call([this] {
            // First showing of this hand, hence the shake; between the steps tapMachine just hides
            // and shows it.
            showShakingHand(machine2.hand, 0, 5);
            part2Ready1 = true;
        }),
    };
}

// Tail for the last step of machine 2. "pickerback4" is played here and not from the table because
// no tap belongs to it. The tube is armed 5.5 seconds after the last voice, which hands the level
// over to testBathroom.
GamePlaySceneFirst::Steps GamePlaySceneFirst::endOfSecondMachine() {
    return {
        wait(1.0f),
        call([this] { stopRings(machine2); }),
        wait(1.0f),
        call([this] { playClip(part2Timeline, "pickerback4", false); }),
        wait(1.0f),
        call([this] {
            playClip(fairy2Timeline, kFlying, true);
            playClip(sceneTimeline, "part2Back", false);
        }),
        wait(2.5f),
        call([this] {
            playClip(sceneTimeline, "tubeAnim", true);
            tubeReady = true;
            playEffect("first-level-invitation/speaking/start-brush.mp3");
        }),
    };
}

// Plays the sound for one second after the delay, in a chain that does not hold up the caller. It
// ends with stopAllEffect, which also ends other effects, so a caller must place its voice later
// than delay + 1 second; for tapMilk that is 1.6 seconds, and its voice comes at 2.5.
void GamePlaySceneFirst::runLiquidSound(float delay) {
    levelNodes::runSequence(this, {
                                      wait(delay),
                                      call([this] { playEffect(kLiquid, true); }),
                                      wait(1.0f),
                                      call([this] { stopAllEffect(); }),
                                  });
}

// Each ring gets an action of its own, as one action can't drive several nodes. The turning has no
// end by itself, so a call here needs a later stopRings; two starts in a row would put two turns
// on one ring.
void GamePlaySceneFirst::startRings(const Machine& machine) {
    for (engine::Node* ring : machine.rings)
        if (ring)
            ring->runAction(
                engine::RepeatForever::create(engine::RotateBy::create(kRingTurnSeconds, 360.0f)));
}

// Ends every action on the rings, not just the turn, so another action given to a ring would be
// lost here too. Missing rings are skipped, as in startRings.
void GamePlaySceneFirst::stopRings(const Machine& machine) {
    for (engine::Node* ring : machine.rings)
        if (ring)
            ring->stopAllActions();
}

// --- The juice machine -----------------------------------------------------------------------

void GamePlaySceneFirst::tapMilk() {
    // Disarmed at the tap; the first apple is armed 2.5 seconds later, along with its voice and
    // the hand.
    milkReady = false;
    playClip(part3Timeline, "milkWorking", false);
    runLiquidSound(0.6f);
    levelNodes::runSequence(this, {
                                      wait(2.5f),
                                      call([this] {
                                          playEffect(kVoice1);
                                          showShakingHand(machine3.hand, 0, 5);
                                          part3Ready1 = true;
                                      }),
                                  });
}

// A shorter step than tapMachine's: there is no come clip, so the fairy and the rings start at
// once. The voice comes at 2.5 seconds and the next flag at 3.5. The row's comeClip and
// waitBeforeVoice are not read here.
void GamePlaySceneFirst::tapApples(const Machine& machine, const MachineStep& step) {
    playEffect(kMachineMoves);
    this->*step.flag = false;
    playClip(machine.timeline, step.tapClip, false);
    setShown(machine.hand, false);

    const Machine* m = &machine;
    levelNodes::runSequence(this, {
                                      wait(0.0f),
                                      call([this, m] {
                                          playClip(m->fairyTimeline, kWorking, true);
                                          startRings(*m);
                                      }),
                                      wait(2.5f),
                                      call([this, m, voice = step.voice] {
                                          playEffect(voice);
                                          restartExplosion();
                                          // Stopped with the voice, one second before the next
                                          // step is armed, where tapMachine keeps the rings
                                          // turning for that second.
                                          stopRings(*m);
                                      }),
                                      wait(1.0f),
                                      call([this, m, next = step.next] {
                                          playClip(m->fairyTimeline, kFlying, true);
                                          // The last apple has no next flag. It arms the chair in
                                          // its place and shows the chair's hand, which shakes
                                          // sideways, instead of the machine's.
                                          if (next) {
                                              setShown(m->hand, true);
                                              this->*next = true;
                                          } else {
                                              chairReady1 = true;
                                              showShakingHand(chairHand, 5, 0);
                                          }
                                      }),
                                  });
}

// First of the chair's two taps: two seconds of grinding with fairy and rings at work, after which
// the same chair is armed again for tapChairSecond.
void GamePlaySceneFirst::tapChairFirst() {
    setShown(chairHand, false);
    chairReady1 = false;
    playClip(part3Timeline, "shakeAnim", false);
    playClip(fairy3Timeline, kWorking, true);

    playEffect("grinder.mp3", true);
    levelNodes::runSequence(this, {wait(2.0f), call([this] { stopAllEffect(); })});
    startRings(machine3);
    levelNodes::runSequence(this, {
                                      wait(2.0f),
                                      call([this] {
                                          stopRings(machine3);
                                          playClip(fairy3Timeline, kFlying, true);
                                          // Set after the grinding, so an early second tap on the
                                          // chair is ignored.
                                          chairReady2 = true;
                                          setShown(chairHand, true);
                                          playEffect(kCompletion);
                                          restartExplosion();
                                      }),
                                  });
}

// Pours the juice and closes the machine part. From the tap the rings stop at 2.5 seconds, the
// machine leaves at 3.5, the food comes at 5.5 and the juice is armed at 7.5. The liquid sound's
// stop at 1.6 seconds leaves kCompletion at 2.5 untouched.
void GamePlaySceneFirst::tapChairSecond() {
    chairReady2 = false;
    playClip(part3Timeline, "shakeInGlass", false);
    setShown(chairHand, false);
    runLiquidSound(0.6f);
    levelNodes::runSequence(this, {
                                      wait(0.0f),
                                      call([this] {
                                          playClip(fairy3Timeline, kWorking, true);
                                          startRings(machine3);
                                      }),
                                      wait(2.5f),
                                      call([this] {
                                          playEffect(kCompletion);
                                          restartExplosion();
                                          stopRings(machine3);
                                      }),
                                      wait(1.0f),
                                      call([this] {
                                          playClip(fairy3Timeline, kFlying, true);
                                          playClip(sceneTimeline, "part3Back", false);
                                      }),
                                      wait(2.0f),
                                      call([this] { playClip(sceneTimeline, "foodCome", false); }),
                                      wait(2.0f),
                                      call([this] {
                                          playClip(sceneTimeline, "juiceAnim", true);
                                          // From here on testBreakfast takes the touches: the
                                          // juice first, then the foods.
                                          juiceReady = true;
                                      }),
                                  });
}
