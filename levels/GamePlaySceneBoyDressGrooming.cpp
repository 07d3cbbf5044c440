// Level 2's first half: the deodorant (three turns of its scroll, then the spray), the comb, and
// the shave (foam on the brush, the soap rubbed onto the chin, the razor).
#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneBoyDress.h"
#include "levels/GamePlaySceneBoyDressAssets.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::setShown;
using levelNodes::wait;
namespace assets = level2;

namespace {

// The soap grows on every twentieth brush move over the chin, by this much, up to scale 1.
constexpr int kMovesPerSoapStep = 20;
// One growth step, added to each soap's scale. A soap at 0.8 stands at about 0.9 after two steps.
constexpr float kSoapStep = 0.05f;
constexpr float kSoapFull = 1.0f;
// Seconds the brush takes to slide back to its rest place. The waits in finishSoap and
// putSoapBrushDown use the same value, so the brush is hidden and its button shown only when the
// slide is over.
constexpr float kBrushReturn = 0.5f;

}  // namespace

// Offers one tap to every grooming step whose flag is set. The tests are not chained with else,
// yet one tap cannot run through two steps: the handlers set the following step's flag from a
// timed call, never directly.
void GamePlaySceneBoyDress::testGrooming(engine::Vec2 p) {
    if (sprayReady && hitsStage(toolButtons[0], p))
        tapSprayButton();
    if (scrollReady1 && hitsPart(spray, scroll, p))
        tapScroll(1);
    if (scrollReady2 && hitsPart(spray, scroll, p))
        tapScroll(2);
    if (scrollReady3 && hitsPart(spray, scroll, p))
        tapScroll(3);
    // The same button serves two steps: under sprayReady it brings the spray in, and under
    // sprayApplyReady, set at the end of endScrolling, it starts the spraying.
    if (sprayApplyReady && hitsStage(toolButtons[0], p))
        applySpray();
    if (combReady && hitsStage(toolButtons[1], p))
        tapComb();
    if (shaveReady && hitsStage(toolButtons[3], p))
        tapShaveButton();
    if (foamReady && hitsPart(shave, foamButton, p))
        tapFoam();
    // The brush is taken from "b2" only once it is back from its last use.
    if (soapBrushReady && !soapBrushing && !soapBrushReturning &&
        hitsPart(shave, soapBrushButton, p))
        pickUpSoapBrush();
    if (razorReady && hitsPart(shave, razorButton, p))
        tapRazor();
}

// --- Spray -----------------------------------------------------------------------------------

void GamePlaySceneBoyDress::tapSprayButton() {
    // Dropped before the clip starts, so that tapping again while the spray comes in does not
    // queue a second sequence.
    sprayReady = false;
    playClip(sceneTimeline, "sprayCome", false);
    runSequence(this, {wait(1.0f), call([this] {
                           setShown(handPointing, true);
                           scrollReady1 = true;
                       })});
}

// Plays turn k of the scroll, where k must be 1 to 3, and opens the next turn when the clip has
// had its time. For k = 1 it clears scrollReady1, plays "progress1" and sets scrollReady2 after
// 1.67 seconds; for k = 3 it goes on to endScrolling instead.
void GamePlaySceneBoyDress::tapScroll(int k) {
    static constexpr const char* kProgressClips[] = {"progress1", "progress2", "progress3"};
    bool* const flags[] = {&scrollReady1, &scrollReady2, &scrollReady3};
    setShown(handPointing, false);
    *flags[k - 1] = false;
    playClip(sprayTimeline, kProgressClips[k - 1], false);
    playEffect(assets::kScrollSound);
    // With k counted from 1 and the array from 0, flags[k] is already the following turn's flag.
    // The pointer leads to a member of the level, not into the local array, so the delayed call
    // can still use it after this method has returned.
    bool* nextFlag = k < 3 ? flags[k] : nullptr;
    runSequence(this, {wait(1.67f), call([this, nextFlag] {
                           if (!nextFlag) {
                               endScrolling();
                               return;
                           }
                           setShown(handPointing, true);
                           *nextFlag = true;
                       })});
}

// Closes the three turns: the spray's own timeline is halted at a fixed frame before the scene
// clip moves it back, and the button is armed for spraying 3 seconds after the call.
void GamePlaySceneBoyDress::endScrolling() {
    playEffect(assets::kCompletion);
    restartExplosion();
    runSequence(this, {
                          wait(1.5f),
                          call([this] {
                              if (sprayTimeline)
                                  sprayTimeline->gotoFrameAndPause(170);
                              playClip(sceneTimeline, "sprayBack", false);
                          }),
                          wait(1.5f),
                          call([this] {
                              playClip(sceneTimeline, "sprayBtnAnim", true);
                              sprayApplyReady = true;
                          }),
                      });
}

// Runs two sequences side by side, one for the spray sound and one for the picture and the step to
// the comb. Their times are tied: the sound stops at 2.93 seconds, before the completion sound at
// 3.67, because stopAllEffect would cut that one off as well.
void GamePlaySceneBoyDress::applySpray() {
    setShown(toolButtons[0], false);
    sprayApplyReady = false;
    playClip(sceneTimeline, "sprayApply", false);
    runSequence(this, {
                          wait(0.6f),
                          call([this] { playEffect(assets::kSpraySound, true); }),
                          wait(2.33f),
                          call([this] { stopAllEffect(); }),
                      });
    runSequence(this, {
                          wait(3.67f),
                          call([this] {
                              setShown(toolButtons[0], true);
                              playEffect(assets::kCompletion);
                              restartExplosion();
                          }),
                          wait(1.0f),
                          call([this] {
                              playEffect(assets::kPopupCome);
                              playClip(sceneTimeline, "combCome", false);
                          }),
                          wait(1.0f),
                          call([this] {
                              playEffect(assets::kCombVoice);
                              // Reached 5.67 seconds after the tap (3.67 + 1 + 1). Until then the
                              // comb button does not react, although "combCome" has already
                              // started.
                              combReady = true;
                              playClip(sceneTimeline, "combAnim", true);
                          }),
                      });
}

// --- Comb ------------------------------------------------------------------------------------

void GamePlaySceneBoyDress::tapComb() {
    // The comb step runs by itself from this tap: 6.33 seconds of combing, then two pauses of 1.5
    // seconds, so shaveReady is set after 9.33 seconds.
    combReady = false;
    playClip(combTimeline, "combing", false);
    playEffect(assets::kCombSound, true);
    playEffect(assets::kClick);
    setShown(toolButtons[1], false);
    runSequence(this, {
                          wait(6.33f),
                          call([this] {
                              // Ends the comb sound started with the tap. It must come before the
                              // completion sound, which it would otherwise silence too.
                              stopAllEffect();
                              // Halts "combAnim", which applySpray left running on this timeline,
                              // before the button is shown again.
                              if (sceneTimeline)
                                  sceneTimeline->gotoFrameAndPause(330);
                              setShown(toolButtons[1], true);
                              playEffect(assets::kCompletion);
                              restartExplosion();
                          }),
                          wait(1.5f),
                          call([this] {
                              if (engine::Node* tool = engine::findChild(comb, "comb"))
                                  tool->setOpacity(0);
                              if (engine::Node* messyHair = engine::findChild(comb, "1"))
                                  messyHair->setOpacity(0);
                              setShown(engine::findChild(comb, "4"), true);
                              playClip(sceneTimeline, "combBack", false);
                              playEffect(assets::kPopupCome);
                          }),
                          wait(1.5f),
                          call([this] {
                              playClip(sceneTimeline, "razorAnim", true);
                              shaveReady = true;
                              playEffect(assets::kShaveVoice);
                          }),
                      });
}

// --- Shave -----------------------------------------------------------------------------------

void GamePlaySceneBoyDress::tapShaveButton() {
    shaveReady = false;
    playClip(sceneTimeline, "shaveCome", false);
    // The button stays hidden through the whole shave; the last call in tapRazor shows it again.
    setShown(toolButtons[3], false);
    runSequence(this, {wait(1.0f), call([this] {
                           if (foamButton)
                               shakeNode(foamButton, 0, 8, 0.2f);
                           foamReady = true;
                       })});
}

// Puts the foam on the brush, then hands over to the soap brush 6 seconds after the tap. The
// button's shake is stopped first, since tapShaveButton started it and nothing else here ends it.
void GamePlaySceneBoyDress::tapFoam() {
    if (foamButton)
        foamButton->stopAllActions();
    foamReady = false;
    playClip(shaveTimeline, "tube", false);
    setShown(foamButton, false);
    // The foam sound has its own sequence because it starts part-way into the "tube" clip. It
    // plays from 0.83 seconds until the stopAllEffect at 4.5.
    runSequence(this, {wait(0.83f), call([this] { playEffect(assets::kFoamSound, true); })});
    runSequence(this, {
                          wait(4.5f),
                          call([this] {
                              stopAllEffect();
                              setShown(foamButton, true);
                              playEffect(assets::kCompletion);
                              restartExplosion();
                          }),
                          wait(1.5f),
                          call([this] {
                              if (soapBrushButton)
                                  shakeNode(soapBrushButton, 0, 8, 0.2f);
                              soapBrushReady = true;
                          }),
                      });
}

// Swaps the resting button picture for the movable brush. soapBrushReady stays set, so the brush
// can be put down and picked up again until the soap is finished; soapBrushing is what blocks a
// second pick-up meanwhile.
void GamePlaySceneBoyDress::pickUpSoapBrush() {
    playEffect(assets::kClick);
    if (soapBrushButton)
        soapBrushButton->stopAllActions();
    setShown(soapBrushButton, false);
    setShown(brush, true);
    soapBrushing = true;
}

// Moves the brush to the touch and, while its rectangle overlaps the face's, grows the soap. The
// touch point goes through world space into the shaving kit's space, in which the brush is placed.
void GamePlaySceneBoyDress::rubSoap(engine::Vec2 q) {
    if (brush && shave)
        brush->setPosition(shave->convertToNodeSpace(convertToWorldSpace(q)));
    // Counted before the overlap test, so moves off the face count too. A step needs both a
    // multiple of 20 and an overlap: if move 20 misses the face, the next chance is move 40.
    ++moveCount;
    if (!brush || !face || !getChildRect(shave, brush).intersectsRect(getChildRect(shave, face)))
        return;
    // Starts the rubbing sound once; without the flag, every further move over the face would
    // start another.
    if (!rubSoundPlayed) {
        rubSoundPlayed = true;
        playEffect(assets::kRubSound, true);
    }
    // The first soap stands for all of them, as they grow together. If it is missing, the scale
    // counts as full and the first touch of the face ends the step, so the level does not get
    // stuck.
    float soapScale = soaps[0] ? soaps[0]->scale() : kSoapFull;
    if (soapScale < kSoapFull && moveCount % kMovesPerSoapStep == 0) {
        for (engine::Node* soap : soaps) {
            if (soap)
                soap->setScale(soap->scale() + kSoapStep);
        }
    } else if (soapScale >= kSoapFull) {
        // The scale was read before any growth in this move, so the step that reaches full size
        // does not finish the soap; a later move over the face does.
        finishSoap();
    }
}

// Fades the soaps, sends the brush home and opens the razor step half a second later. With
// soapBrushReady cleared, the brush cannot be picked up during the slide, so soapBrushReturning is
// not needed here.
void GamePlaySceneBoyDress::finishSoap() {
    stopAllEffect();
    for (engine::Node* soap : soaps) {
        if (soap)
            soap->runAction(engine::FadeTo::create(0.5f, 0));
    }
    soapBrushing = false;
    soapBrushReady = false;
    if (brush)
        brush->runAction(
            engine::MoveTo::create(kBrushReturn, {assets::kBrushRestX, assets::kBrushRestY}));
    runSequence(this, {wait(kBrushReturn), call([this] {
                           setShown(brush, false);
                           setShown(soapBrushButton, true);
                           razorReady = true;
                           if (razorButton)
                               shakeNode(razorButton, 0, 10, 0.2f);
                           playEffect(assets::kSoapDone);
                       })});
}

// Lets go of the brush before the soap is full. The soaps' scale and moveCount are left alone, so
// the next pick-up carries on from the size already reached.
void GamePlaySceneBoyDress::putSoapBrushDown() {
    soapBrushing = false;
    // Blocks a new pick-up during the slide. Otherwise the running move would pull against
    // rubSoap, and the delayed call would hide a brush already in use.
    soapBrushReturning = true;
    if (brush)
        brush->runAction(
            engine::MoveTo::create(kBrushReturn, {assets::kBrushRestX, assets::kBrushRestY}));
    runSequence(this, {wait(kBrushReturn), call([this] {
                           if (soapBrushButton)
                               shakeNode(soapBrushButton, 0, 10, 0.2f);
                           setShown(brush, false);
                           setShown(soapBrushButton, true);
                           soapBrushReturning = false;
                       })});
}

// Runs the razor clip and closes the grooming half: the stubble goes 7.8 seconds after the tap and
// the fruit grid opens at 8.8.
void GamePlaySceneBoyDress::tapRazor() {
    if (razorButton)
        razorButton->stopAllActions();
    razorReady = false;
    playClip(shaveTimeline, "razor", false);
    setShown(razorButton, false);
    // The blade sound starts at 0, 0.5 and 1 second, beside the longer sequence below.
    runAction(engine::Repeat::create(
        engine::Sequence::create({call([this] { playEffect(assets::kBladeSound); }), wait(0.5f)}),
        3));
    runSequence(this, {
                          wait(6.3f),
                          call([this] {
                              stopAllEffect();
                              setShown(razorButton, true);
                              setShown(razor, false);
                              playEffect(assets::kCompletion);
                              restartExplosion();
                          }),
                          wait(1.5f),
                          call([this] {
                              for (engine::Node* hair : stubble)
                                  setShown(hair, false);
                              playClip(sceneTimeline, "shaveBack", false);
                          }),
                          wait(1.0f),
                          call([this] {
                              setShown(toolButtons[3], true);
                              // From here testFruitGrid has something to do; closeFruitGrid clears
                              // the flag again.
                              fruitGridOpen = true;
                              playClip(sceneTimeline, "fruitAnim", true);
                              playEffect(assets::kDressVoice);
                          }),
                      });
}
