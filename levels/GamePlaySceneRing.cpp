// Level 3's set-up, entering, opening, touch dispatch and the five tools. The decoration panel
// is in GamePlaySceneRingDecoration.cpp.
#include "levels/GamePlaySceneRing.h"

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneRingAssets.h"
#include "levels/SidePanelLevel.h"
#include "toolkit/LevelNodes.h"

// Drives the level as a chain in which each tool's ending arms the next one. init() builds the
// frame and the picker, and the first onEnter() finds the stage nodes the later steps rely on.
// After the opening, levelTouchBegan() starts whichever tool is armed, and levelTouchMoved() and
// levelTouchEnded() carry the brush and the diamond. Animations and waits run as timed sequences
// on the scene, whose last callback sets the next flag and plays the next clip on the shared
// sceneTimeline. Sounds are stopped all at once, so a stop has to come before the next voice
// starts.
REGISTER_LEVEL(3, GamePlaySceneRing)

using levelNodes::boxContains;
using levelNodes::boxesIntersect;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;
namespace assets = level3;

namespace {

// Seconds for a tool to glide back to its rest place. The move and the wait beside it both use
// this value, so the callback that follows comes when the glide is over.
constexpr float kToolReturn = 0.5f;

}  // namespace

LevelFrameConfig GamePlaySceneRing::frameValues() {
    LevelFrameConfig values =
        sidePanelLevel::frameValues(3, assets::kSceneFile, assets::kClick, assets::kPopupFile, 220);
    // Off the design area: the photo cannot be taken in this level.
    values.capturePosition = {1100, 1100};
    values.captureShownAfterPhoto = false;
    return values;
}

bool GamePlaySceneRing::init() {
    // A failed frame set-up ends init() here, before any level node or picker is touched.
    if (!setUpLevelFrame(frameValues(), nullptr))
        return false;
    startVoiceLoop();
    // Category numbers start at 0, so the folders run from "ring/item0/" to "ring/item2/". They
    // must be filled before buildDecorationPicker(), which copies them into its configuration.
    for (std::size_t c = 0; c < itemFolders.size(); ++c)
        itemFolders[c] = "ring/item" + std::to_string(c) + "/";
    buildDecorationPicker();
    gridNode = engine::findChild(sceneRoot, "grid");
    sidePanelLevel::finishSetUp(*this);
    return true;
}

void GamePlaySceneRing::buildDecorationPicker() {
    // Six slot positions, running from the top of the panel downwards.
    ItemPickerConfig config = sidePanelLevel::pickerConfig(
        {{60, 435.75f}, {60, 373.21f}, {63.9f, 302.95f}, {62, 222}, {60, 157}, {62, 61.04f}});
    // One picture folder per category, in the order of itemFolders: category 1 gives
    // "ring/item1/Small/".
    for (const std::string& folder : itemFolders)
        config.folders.push_back(folder + "Small/");
    decorationPicker.build(config);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneRing::onEnter() {
    // boyNode doubles as the mark of a first entry: once it is found, entering again skips the
    // set-up and goes straight to the base class. The panel is filled last because it needs the
    // picker and gridNode from init().
    if (!boyNode) {
        sidePanelLevel::enterStage(*this);
        boyNode = engine::findChild(sceneRoot, "boy");
        boyTimeline = runTimelineOn(boyNode, assets::kBoyFile);
        findStageNodes();
        addPhotoFrame();
        buildDecorationPanel();
    }
    LevelScene::onEnter();
}

void GamePlaySceneRing::findStageNodes() {
    gridButtonsNode = engine::findChild(sceneRoot, "gridBtns");
    // The stage counts buttons from 1 and the arrays from 0, so gridButtons[0] is "btn1" and
    // toolButtons[4] is "b5". The search starts at gridButtonsNode, which therefore has to be
    // found first.
    for (std::size_t k = 0; k < gridButtons.size(); ++k)
        gridButtons[k] = engine::findChild(gridButtonsNode, "btn" + std::to_string(k + 1));
    for (std::size_t i = 0; i < toolButtons.size(); ++i)
        toolButtons[i] = engine::findChild(sceneRoot, "b" + std::to_string(i + 1));
    handPointing = engine::findChild(sceneRoot, "handPointing");
    ringColored = engine::findChild(sceneRoot, "ringColored");
    whiteRing1 = engine::findChild(sceneRoot, "whiteRing1");
    whiteRing2 = engine::findChild(sceneRoot, "whiteRing2");
    diamondComplete = engine::findChild(sceneRoot, "diamondComplete");
    diamondHalf = engine::findChild(sceneRoot, "diamondHalf");
    // The order fixes the index of each target: 0 is the design, 1 the box bottom, 2 the tag.
    static constexpr const char* kTargets[] = {"design", "boxBottom", "tag"};
    for (std::size_t c = 0; c < decorTargets.size(); ++c)
        decorTargets[c] = engine::findChildAs<engine::Sprite>(sceneRoot, kTargets[c]);
}

void GamePlaySceneRing::buildDecorationPanel() {
    sidePanelLevel::attachToPanel(decorationPicker, gridNode);
}

// --- Opening ---------------------------------------------------------------------------------

void GamePlaySceneRing::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    // Silences what is still playing before the opening sound starts; the other way round would
    // cut the opening off.
    stopAllEffect();
    playEffect(assets::kOpening);
    if (handPointing)
        shakeNode(handPointing, 0, 7, 0.2f);
    // The story popup and the boy come at 5 s and the first tool is armed 7 s later, so no tool
    // answers a tap during the opening.
    runSequence(this, {
                          wait(5.0f),
                          call([this] {
                              openStoryPopup(assets::kPopupSound);
                              bringBoy();
                          }),
                          wait(7.0f),
                          call([this] { armFirstTool(); }),
                      });
}

void GamePlaySceneRing::bringBoy() {
    if (!boyNode)
        return;
    engine::Timeline* glasses = boyTimeline;
    engine::Node* boy = boyNode;
    // The walk takes one second and overshoots slightly before settling. The glasses loop is
    // started from the callback as an action of its own, since it never ends and begins once the
    // boy has arrived.
    boy->runAction(engine::Sequence::create({
        engine::EaseBackOut::create(engine::MoveTo::create(1.0f, {750, 350})),
        call([boy, glasses] {
            // One round lasts 3.33 + 2.66 = 5.99 s: one clip, a pause, the other clip, a pause.
            boy->runAction(engine::RepeatForever::create(engine::Sequence::create({
                call([glasses] { playClip(glasses, "playGlasses", false); }),
                wait(3.33f),
                call([glasses] { playClip(glasses, "wearGlasses", false); }),
                wait(2.66f),
            })));
        }),
    }));
}

void GamePlaySceneRing::armFirstTool() {
    enableSceneTouch();
    playEffect(assets::kStartVoice);
    b1Ready = true;
    playClip(sceneTimeline, "btn1Anim", true);
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneRing::levelTouchBegan(engine::Vec2 p) {
    // A frame button has just turned touch off or started the way out: the stage reacts to
    // nothing more.
    if (!isSceneTouchEnable() || levelNodes::isLeavingScene(this)) {
        playEffect(assets::kWrongTap);
        return true;
    }
    if (b1Ready && boxContains(toolButtons[0], p))
        tapRingButton();
    // Both welds use the same button. weldFirst() sets b2AgainReady two seconds later, not at
    // once, so a single tap cannot fall through and start the second weld too.
    if (b2Ready && boxContains(toolButtons[1], p))
        weldFirst();
    if (b2AgainReady && boxContains(toolButtons[1], p))
        weldSecond();
    // The brush and the diamond are taken only once they are back from their last release.
    if (b3Ready && !brushReturning && boxContains(toolButtons[2], p))
        takeBrush();
    if (b4Ready && !diamondReturning && boxContains(toolButtons[3], p))
        takeDiamond();
    if (b5Ready && boxContains(toolButtons[4], p))
        openDecorations();
    // The answer of decorate() decides whether the touch is claimed; on the other paths it is
    // claimed even when nothing was hit. The tap that opens the panel also reaches this point,
    // with decorating already set.
    if (decorating)
        return decorate(p);
    return true;
}

// At most one of the two drags is active, because the diamond is armed after painting has ended.
void GamePlaySceneRing::levelTouchMoved(engine::Vec2 p) {
    if (painting)
        paint(p);
    if (placingDiamond)
        moveDiamond(p);
}

// A tool that finished its work during the drag has already cleared its flag, so lifting the
// finger sends back just a brush or diamond released too early.
void GamePlaySceneRing::levelTouchEnded(engine::Vec2) {
    if (!isSceneTouchEnable())
        return;
    if (painting)
        putBrushBack();
    if (placingDiamond)
        putDiamondBack();
}

void GamePlaySceneRing::resetEyesPosition() {}

// Switches the three category buttons themselves; their parent node is shown separately by
// openDecorations().
void GamePlaySceneRing::showItemButtons(bool shown) {
    for (engine::Node* button : gridButtons)
        setShown(button, shown);
}

// Goes through world space, so a dragged tool stays under the finger even if the stage is moved or
// scaled within the layer. Without a stage the point comes back unchanged.
engine::Vec2 GamePlaySceneRing::stagePoint(engine::Vec2 p) const {
    return sceneRoot ? sceneRoot->convertToNodeSpace(convertToWorldSpace(p)) : p;
}

// --- The ring and the hammer -----------------------------------------------------------------

void GamePlaySceneRing::tapRingButton() {
    b1Ready = false;
    playClip(sceneTimeline, "completeRingCome", false);
    playEffect(assets::kPopupCome);
    // The hammer starts at 1.25 s and its sound stops at 3.25 s. The weld voice follows at 1.25 +
    // 3.33 = 4.58 s, late enough not to be cut by that stop.
    runSequence(this, {
                          wait(1.25f),
                          call([this] { hammer(); }),
                          wait(3.33f),
                          call([this] {
                              playClip(sceneTimeline, "btn2Anim", true);
                              b2Ready = true;
                              playEffect(assets::kWeldVoice);
                          }),
                      });
}

void GamePlaySceneRing::hammer() {
    playClip(sceneTimeline, "hammerW", false);
    // The sound loops, so the sequence below has to end it.
    playEffect(assets::kHammerSound, true);
    runSequence(this, {wait(2.0f), call([this] { stopAllEffect(); })});
}

// --- Two welds -------------------------------------------------------------------------------

void GamePlaySceneRing::weldFirst() {
    b2Ready = false;
    playClip(sceneTimeline, "welding1", false);
    // Two sequences run side by side: this one sounds the weld from 0.3 s to 1.3 s, the other arms
    // the second weld at 2 s. Lengthening the sound past 2 s would make its stop cut the voice.
    runSequence(this, {
                          wait(0.3f),
                          call([this] { playEffect(assets::kWeldSound, true); }),
                          wait(1.0f),
                          call([this] { stopAllEffect(); }),
                      });
    runSequence(this, {wait(2.0f), call([this] {
                           playClip(sceneTimeline, "btn2Anim", true);
                           b2AgainReady = true;
                           playEffect(assets::kWeldVoice);
                       })});
}

void GamePlaySceneRing::weldSecond() {
    b2AgainReady = false;
    playClip(sceneTimeline, "welding2", false);
    // Same pattern as the first weld, with the sound from 0.5 s to 1.66 s and the brush armed at 2
    // s.
    runSequence(this, {
                          wait(0.5f),
                          call([this] { playEffect(assets::kWeldSound, true); }),
                          wait(1.16f),
                          call([this] { stopAllEffect(); }),
                      });
    runSequence(this, {wait(2.0f), call([this] {
                           playClip(sceneTimeline, "btn3Anim", true);
                           b3Ready = true;
                           playEffect(assets::kPaintVoice);
                       })});
}

// --- Painting --------------------------------------------------------------------------------

void GamePlaySceneRing::takeBrush() {
    // Holds the timeline on one frame, ending the looping button clip while the brush is dragged;
    // putBrushBack() starts that clip again.
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(440);
    painting = true;
    playEffect(assets::kClick);
    setShown(handPointing, true);
}

void GamePlaySceneRing::paint(engine::Vec2 p) {
    engine::Node* brush = toolButtons[2];
    if (brush)
        brush->setPosition(stagePoint(p));
    // Off the ring the rubbing sound stops but the opacity gained so far stays, so painting
    // resumes where it left off.
    if (!boxesIntersect(brush, ringColored)) {
        rubSoundOn = false;
        stopAllEffect();
        return;
    }
    // The flag lets the looping sound start once per contact instead of once per move event.
    if (!rubSoundOn) {
        rubSoundOn = true;
        playEffect(assets::kRubSound, true);
    }
    setShown(handPointing, false);
    // Each move event over the ring adds one step of opacity, so progress follows the number of
    // events, not the distance. The event after the threshold is reached finishes the job.
    if (ringColored->opacity() < assets::kPaintedOpacity)
        ringColored->setOpacity(static_cast<std::uint8_t>(ringColored->opacity() + 1));
    else
        finishPainting();
}

void GamePlaySceneRing::finishPainting() {
    rubSoundOn = false;
    stopAllEffect();
    if (whiteRing1)
        whiteRing1->setOpacity(0);
    if (whiteRing2)
        whiteRing2->setOpacity(0);
    if (ringColored)
        ringColored->setOpacity(255);
    // Cleared here so that further moves and the coming release leave the brush alone while it
    // glides home.
    painting = false;
    b3Ready = false;
    if (engine::Node* brush = toolButtons[2])
        brush->runAction(
            engine::MoveTo::create(kToolReturn, {assets::kBrushRestX, assets::kBrushRestY}));
    runSequence(this, {wait(kToolReturn), call([this] {
                           b4Ready = true;
                           playClip(sceneTimeline, "btn4Anim", true);
                       })});
}

// Handles a release before the ring is done. b3Ready stays set, so the brush can be taken again,
// but brushReturning blocks that for the half second of the glide.
void GamePlaySceneRing::putBrushBack() {
    rubSoundOn = false;
    stopAllEffect();
    setShown(handPointing, false);
    painting = false;
    brushReturning = true;
    if (engine::Node* brush = toolButtons[2])
        brush->runAction(
            engine::MoveTo::create(kToolReturn, {assets::kBrushRestX, assets::kBrushRestY}));
    runSequence(this, {wait(kToolReturn), call([this] {
                           brushReturning = false;
                           playClip(sceneTimeline, "btn3Anim", true);
                       })});
}

// --- The diamond -----------------------------------------------------------------------------

void GamePlaySceneRing::takeDiamond() {
    setShown(handPointing, true);
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(480);
    playEffect(assets::kClick);
    placingDiamond = true;
    // The button is swapped for the loose diamond, which is what follows the finger from here on.
    setShown(toolButtons[3], false);
    setShown(diamondComplete, true);
}

void GamePlaySceneRing::moveDiamond(engine::Vec2 p) {
    if (!diamondComplete)
        return;
    diamondComplete->setPosition(stagePoint(p));
    if (!boxesIntersect(diamondComplete, diamondHalf))
        return;
    if (!rubSoundOn) {
        rubSoundOn = true;
        playEffect(assets::kRubSound, true);
    }
    setShown(handPointing, false);
    // Contact alone places the diamond; no release is needed. Clearing both flags first keeps
    // later moves from repeating this and the release from sending the diamond back.
    placingDiamond = false;
    b4Ready = false;
    diamondComplete->runAction(engine::RotateBy::create(0.5f, 360));
    // Waits out the half-second spin, then shows the set diamond at full opacity and hides the
    // loose one.
    runSequence(this, {wait(0.5f), call([this] {
                           rubSoundOn = false;
                           stopAllEffect();
                           if (diamondHalf)
                               diamondHalf->setOpacity(255);
                           setShown(diamondComplete, false);
                           b5Ready = true;
                           playClip(sceneTimeline, "btn5Anim", true);
                           playEffect(assets::kSparkVoice);
                       })});
}

void GamePlaySceneRing::putDiamondBack() {
    rubSoundOn = false;
    stopAllEffect();
    setShown(handPointing, false);
    placingDiamond = false;
    diamondReturning = true;
    if (diamondComplete)
        diamondComplete->runAction(
            engine::MoveTo::create(kToolReturn, {assets::kDiamondRestX, assets::kDiamondRestY}));
    // The swap back to the button waits until the loose diamond is home. b4Ready was never
    // cleared, so the diamond can then be taken again.
    runSequence(this, {wait(kToolReturn), call([this] {
                           diamondReturning = false;
                           setShown(toolButtons[3], true);
                           setShown(diamondComplete, false);
                           playClip(sceneTimeline, "btn4Anim", true);
                       })});
}

// --- The decoration panel opens --------------------------------------------------------------

void GamePlaySceneRing::openDecorations() {
    // Disarms the fifth tool, so later taps on its button no longer reopen the panel and go to
    // decorate() alone.
    b5Ready = false;
    setShown(gridButtonsNode, true);
    playEffect(assets::kClick);
    decorating = true;
}
