// Level 5's set-up, entering, opening, touch dispatch and the return of its dragged tools. The
// glass window, needle and laces are in GamePlaySceneShoeMakingWindow.cpp; the shoe, polish,
// flower, heel and the end in GamePlaySceneShoeMakingDesign.cpp.
#include "levels/GamePlaySceneShoeMaking.h"

#include <string>

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "toolkit/LevelNodes.h"

// The number has to agree with levelNumber in frameValues.
REGISTER_LEVEL(5, GamePlaySceneShoeMaking)

using levelNodes::boxContains;
using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;

namespace {

// Where the groom stops after walking in.
constexpr engine::Vec2 kGroomPlace{750, 350};

// A missing parent gives null instead of a crash, so lookups can be chained: without the button
// bar, its buttons and their icons all come out null.
engine::Node* childOf(engine::Node* parent, const std::string& path) {
    return parent ? engine::findChild(parent, path) : nullptr;
}

// The same guard for nodes that are needed as sprites, for example to give them another texture.
engine::Sprite* spriteOf(engine::Node* parent, const std::string& path) {
    return parent ? engine::findChildAs<engine::Sprite>(parent, path) : nullptr;
}

}  // namespace

LevelFrameConfig GamePlaySceneShoeMaking::frameValues() {
    LevelFrameConfig values;
    values.levelNumber = 5;
    values.nextLevel = 6;
    values.sceneFile = "shoeMaking.csb";
    values.soundButtonPosition = {880, 80};
    values.clickSound = kClick;
    values.nextPlaysClick = false;  // the next button leaves without a sound
    values.sceneRootZ = 0;
    values.popupNode = "popup1";
    values.popupFile = "popups2/sadleMakingpopUp.csb";
    values.physics = LevelPhysics::SceneWorld;
    values.voiceLoop = LevelVoiceLoop::None;
    values.capture = LevelPhotoCapture::None;
    return values;
}

// --- Set-up ----------------------------------------------------------------------------------

bool GamePlaySceneShoeMaking::init(engine::PhysicsWorld* world) {
    // The frame comes first because findStageNodes reads sceneRoot and the frame's configuration.
    // If it fails, init gives up before any music starts.
    if (!setUpLevelFrame(frameValues(), world))
        return false;
    playbackGroundMusic("sounds/bg.mp3");
    findStageNodes();
    return true;
}

// Fills the node members by their names in the scene file, so a renamed node there has to be
// renamed here too. Without a scene root it leaves them as they are.
void GamePlaySceneShoeMaking::findStageNodes() {
    if (!sceneRoot)
        return;
    rubStars = levelNodes::findParticles(sceneRoot, "rubStar");
    // The stage's own home and next stand in for the frame's buttons.
    homeButton = spriteOf(sceneRoot, "home");
    nextButton = spriteOf(sceneRoot, "next");
    if (homeButton)
        homeButton->setTexture(frameConfig().homePicture);
    if (nextButton)
        nextButton->setTexture(frameConfig().nextPicture);
    glassWindow = childOf(sceneRoot, "curveGlass");
    buttonBar = childOf(sceneRoot, "shoeBtns");
    cutterTool = childOf(sceneRoot, "cutter");
    // The row's size sets the range of names, here btn1 to btn5. The buttons must be found before
    // the icons, which are looked up inside them.
    for (int n = 1; n <= toolButtons.kCount; ++n)
        toolButtons[n] = childOf(buttonBar, "btn" + std::to_string(n));
    // The names cutter, needle and polish occur twice: inside the buttons for the icons, and under
    // the scene root for the tools that are dragged. The parent passed in tells them apart.
    buttonIcons[1] = childOf(toolButtons[1], "cutter");
    buttonIcons[2] = childOf(toolButtons[2], "needle");
    buttonIcons[3] = childOf(toolButtons[3], "polish");
    needleTool = childOf(sceneRoot, "needle");
    for (int n = 1; n <= laceHoles.kCount; ++n)
        laceHoles[n] = childOf(sceneRoot, "L" + std::to_string(n));
    shoeBase[1] = childOf(sceneRoot, "shoe1");
    shoeBase[2] = childOf(sceneRoot, "shoe2");
    shoeNode = spriteOf(sceneRoot, "shoe");
    polishTool = childOf(sceneRoot, "polish");

    for (int n = 1; n <= shoeCells.kCount; ++n)
        shoeCells[n] = childOf(sceneRoot, "gridShoe" + std::to_string(n));
    for (int n = 1; n <= flowerCells.kCount; ++n)
        flowerCells[n] = childOf(sceneRoot, "gridFlower" + std::to_string(n));
    flowerFlyer = spriteOf(sceneRoot, "selecFlower");
    flowerNode = spriteOf(sceneRoot, "flower");
    tickNode = childOf(sceneRoot, "tick");
    heelCutter = childOf(sceneRoot, "cutter1");
    heelFlyer = spriteOf(sceneRoot, "selecHeel");
    heelNode = spriteOf(sceneRoot, "heel");
    // The numbered names heel1 to heel6 are the grid's cells; plain heel, above, is the picture on
    // the shoe.
    for (int n = 1; n <= heelCells.kCount; ++n)
        heelCells[n] = childOf(sceneRoot, "heel" + std::to_string(n));
}

// --- Entering and the opening ----------------------------------------------------------------

void GamePlaySceneShoeMaking::onEnter() {
    loadInterAd(this, nullptr);
    addStage();
    attachStoryPopup();
    // These lookups and timelines are made once. If the scene is entered again with endPopup
    // already found, the block is skipped and no second set of timelines is started.
    if (!endPopup) {
        endPopup = childOf(sceneRoot, "newpop");
        endPopupTimeline = runTimelineOn(endPopup, "popups2/popupnew.csb");
        boyNode = childOf(sceneRoot, "boy");
        boyTimeline = runTimelineOn(boyNode, "boySkeleton.csb");
        buttonBarTimeline = runTimelineOn(buttonBar, "shoeBtns.csb");
    }
    addFrameParticles();
    // The stars stay still on entering and do not run before there is any rubbing.
    if (rubStars)
        rubStars->stopSystem();
    // The shoe is made transparent, not invisible like the nodes below, so its visible flag is
    // left alone.
    if (shoeNode)
        shoeNode->setOpacity(0);
    // The casts are needed because a braced list in a range-based for must have a single element
    // type, and the sprites would otherwise differ from the plain nodes.
    for (engine::Node* hidden :
         {polishTool, static_cast<engine::Node*>(flowerFlyer), tickNode,
          static_cast<engine::Node*>(flowerNode), static_cast<engine::Node*>(heelFlyer)})
        setShown(hidden, false);
    addHintHand();
    addBlackMask();
    addExitDialog();
    LevelScene::onEnter();
}

// Does nothing if the hand already exists, so entering again does not add a second one. The hand
// gets its shaking motion here, while hidden, and showHintAt has only to place and reveal it.
void GamePlaySceneShoeMaking::addHintHand() {
    if (hintHand)
        return;
    hintHand = engine::Sprite::create("hand-XS.png");
    hintHand->setName("hintHand");
    shakeNodeEase(hintHand, 0, -5, 0.5f);
    hintHand->setVisible(false);
    addChild(hintHand, 7);
}

// The waits add up from the end of the transition: popup and groom at 3.0 s, the starting voice at
// 10.0 s, the glass window and button bar at 11.0 s, and the cutter button ready at 12.3 s.
void GamePlaySceneShoeMaking::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    levelNodes::runSequence(
        this, {
                  wait(3.0f),
                  call([this] { openStoryPopup("popupSounds/sandal-making/popups (2).mp3"); }),
                  call([this] { walkGroomIn(); }),
                  wait(7.0f),
                  call([this] { playEffect("shoes-making/speaking//start.mp3"); }),
                  wait(1.0f),
                  call([this] {
                      playEffect("popup-come.mp3");
                      playClip(sceneTimeline, "glassWindowCome", false);
                      playClip(buttonBarTimeline, "btnComeAni", false);
                  }),
                  wait(1.3f),
                  call([this] {
                      playEffect("shoes-making/speaking/cut-mirror.mp3");
                      playClip(buttonBarTimeline, "btnAni1", true);
                      // Set only after the bar has had 1.3 s to slide in, together with the clip
                      // that draws attention to the button.
                      cutterReady = true;
                  }),
              });
}

void GamePlaySceneShoeMaking::walkGroomIn() {
    if (!boyNode)
        return;
    engine::Timeline* groom = boyTimeline;
    // One round lasts 5.99 s: 3.33 s for the first clip and 2.66 s for the second. It is built
    // here but started only after the walk.
    auto idle = engine::RepeatForever::create(engine::Sequence::create({
        call([groom] { playClip(groom, "playGlasses", false); }),
        wait(3.33f),
        call([groom] { playClip(groom, "wearGlasses", false); }),
        wait(2.66f),
    }));
    // Nothing else in this method keeps the idle action alive during the one-second walk, so the
    // callback holds this reference until the groom runs it.
    engine::RefPtr<engine::Action> keptIdle(idle);
    engine::Node* boy = boyNode;
    // The back-out ease carries the groom slightly past his place and then settles him on it. The
    // endless idle is started from a callback because a sequence could never get past it.
    boy->runAction(engine::Sequence::create({
        engine::EaseBackOut::create(engine::MoveTo::create(1.0f, kGroomPlace)),
        call([boy, keptIdle] { boy->runAction(keptIdle.get()); }),
    }));
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneShoeMaking::levelTouchBegan(engine::Vec2 p) {
    testGlassAndLaces(p);
    testShoeFlowerAndHeel(p);
    return true;
}

void GamePlaySceneShoeMaking::testGlassAndLaces(engine::Vec2 p) {
    if (cutterReady && boxContains(toolButtons[1], p))
        takeCutter();
    if (cutterAgainReady && boxContains(cutterTool, p))
        tapCutterOnGlass();
    if (needleReady && boxContains(toolButtons[2], p))
        takeNeedle();
    // The needle's second and third taps are tested one after the other on the same node. A
    // handler that set the next flag directly would let a single touch count for both, so flags
    // for the same node need a delay or another order.
    if (needleTap2Ready && boxContains(needleTool, p))
        tapNeedleSecond();
    if (needleTap3Ready && boxContains(needleTool, p))
        tapNeedleThird();
    // The row of flags decides which hole answers; touching a hole whose flag is not set does
    // nothing.
    for (int n = 1; n <= laceHoles.kCount; ++n)
        if (laceReady[n] && boxContains(laceHoles[n], p))
            threadLace(n);
}

void GamePlaySceneShoeMaking::testShoeFlowerAndHeel(engine::Vec2 p) {
    for (int k = 1; k <= shoeCells.kCount; ++k)
        if (boxContains(shoeCells[k], p))
            chooseShoe(k);
    if (polishReady && boxContains(toolButtons[3], p))
        takePolish();
    if (flowerButtonReady && boxContains(toolButtons[4], p))
        openFlowerGrid();
    // Flowers are passed on counting from 0, so cell 1 gives flower 0 and cell 6 gives flower 5.
    // Shoes and heels keep the cell's own number.
    for (int k = 1; k <= flowerCells.kCount; ++k)
        if (boxContains(flowerCells[k], p))
            chooseFlower(k - 1);
    if (flowerTickReady && boxContains(tickNode, p))
        confirmFlower();
    if (heelCutterReady && boxContains(heelCutter, p))
        cutHeel();
    if (heelButtonReady && boxContains(toolButtons[5], p))
        openHeelGrid();
    for (int k = 1; k <= heelCells.kCount; ++k)
        if (boxContains(heelCells[k], p))
            chooseHeel(k);
    // The flower and the heel share one tick node, and only the two flags tell which choice a tap
    // confirms.
    if (heelTickReady && boxContains(tickNode, p))
        confirmHeel();
}

// A tool follows the finger only while its step is open and it is being dragged. Clearing the
// ready flag in mid-drag therefore freezes the tool where it is, and levelTouchEnded still sends
// it home.
void GamePlaySceneShoeMaking::levelTouchMoved(engine::Vec2 p) {
    if (cutterReady && draggingCutter)
        dragCutter(p);
    if (needleReady && draggingNeedle)
        dragNeedle(p);
    if (polishReady && draggingPolish)
        polishShoe(p);
}

void GamePlaySceneShoeMaking::levelTouchEnded(engine::Vec2) {
    // Only the dragging flag is asked here, not the ready flag, so a tool whose step was completed
    // during the drag is put back as well.
    if (draggingCutter) {
        draggingCutter = false;
        cutterSoundOn = false;
        stopAllEffect();
        returnTool(cutterTool, {92.83f, 493.73f}, 1, "btnAni1");
    }
    if (draggingNeedle) {
        draggingNeedle = false;
        // The cutter and the needle share this sound flag, so each release has to clear it for the
        // next drag of either tool.
        cutterSoundOn = false;
        stopAllEffect();
        returnTool(needleTool, {57.18f, 318.8f}, 2, "btnAni2");
    }
    if (draggingPolish)
        releasePolish();
}

// --- The dragged tools -----------------------------------------------------------------------

void GamePlaySceneShoeMaking::takeTool(engine::Node* tool) {
    // A return still under way would hide the tool, or start its button's attract clip again,
    // in the middle of the new drag.
    if (tool)
        tool->stopAllActions();
}

// The tool lands after 0.4 s and the attract clip starts at 0.5 s. Because everything is one
// action on the tool, takeTool cancels whatever is left of it, including the icon's return. With
// no tool nothing runs, and the icon stays as it is.
void GamePlaySceneShoeMaking::returnTool(engine::Node* tool, engine::Vec2 home, int icon,
                                         const std::string& attract) {
    if (!tool)
        return;
    tool->runAction(engine::Sequence::create({
        engine::MoveTo::create(0.4f, home),
        engine::Hide::create(),
        call([this, icon] {
            // The icon comes back only once the tool is hidden, so the two are not seen together.
            // The index must be 1 to 3, the buttons that have icons.
            setShown(buttonIcons[icon], true);
            setShown(hintHand, false);
        }),
        wait(0.1f),
        call([this, attract] { playClip(buttonBarTimeline, attract, true); }),
    }));
}

void GamePlaySceneShoeMaking::showHintAt(engine::Vec2 point) {
    if (!hintHand)
        return;
    // Placed before it is shown, so the hand does not flash up at its last position.
    hintHand->setPosition(point);
    hintHand->setVisible(true);
}
