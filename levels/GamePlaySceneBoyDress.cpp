// Level 2's set-up, entering, opening and touch dispatch. The spray, comb and shave are in
// GamePlaySceneBoyDressGrooming.cpp, the fruit grid, the dress and the end in
// GamePlaySceneBoyDressOutfit.cpp.
#include "levels/GamePlaySceneBoyDress.h"

#include "app/LevelRegistry.h"
#include "engine/action/Composite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneBoyDressAssets.h"
#include "levels/SidePanelLevel.h"
#include "toolkit/LevelNodes.h"

// Registers level 2 and carries it from set-up to the first armed tap. Set-up builds the frame and
// the fruit pictures; the first entry then finds the stage's nodes, which the loops, timelines,
// clothes and hit tests all rely on. Once the transition is over, a timed chain turns touch on and
// sets the first step flag. From then on each tap is offered to grooming, the open fruit grid and
// the dress in that order, and drags matter only while the soap brush is in use.
REGISTER_LEVEL(2, GamePlaySceneBoyDress)

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::runTimelineOn;
using levelNodes::setShown;
using levelNodes::wait;
namespace assets = level2;

LevelFrameConfig GamePlaySceneBoyDress::frameValues() {
    LevelFrameConfig values =
        sidePanelLevel::frameValues(2, assets::kSceneFile, assets::kClick, assets::kPopupFile, 890);
    // The photo button sits one row below the sound button at (890, 420): drawn over it at the
    // same place, it would take every tap meant for the sound.
    values.capturePosition = {890, 360};
    values.pupilPath = "boy/mainBone/headBone/lenzBone/lenz";
    values.eyeRange = 5;
    values.captureShownAfterPhoto = true;
    return values;
}

bool GamePlaySceneBoyDress::init() {
    // No physics world is passed, in keeping with createScene(), which makes the scene without
    // one.
    if (!setUpLevelFrame(frameValues(), nullptr))
        return false;
    // The photo button waits at scale 0 until the first fruit is picked.
    if (captureButton)
        captureButton->setScale(0);
    startVoiceLoop();
    // Must be set before the picker is built, because the picker's folder is made from it:
    // "makeUp/item0/" gives "makeUp/item0/Small/" for the small pictures, while itemFolder itself
    // stays the folder of the full ones.
    itemFolder = assets::kFruitFolder;
    buildFruitPicker();
    sidePanelLevel::finishSetUp(*this);
    return true;
}

void GamePlaySceneBoyDress::buildFruitPicker() {
    ItemPickerConfig config = sidePanelLevel::pickerConfig(
        {{65, 424}, {68, 342}, {64, 278}, {65, 216}, {65, 141}, {64, 48.23f}});
    config.folders = {itemFolder + "Small/"};
    fruitPicker.build(config);
}

// --- Entering --------------------------------------------------------------------------------

void GamePlaySceneBoyDress::onEnter() {
    // The scene can be entered more than once, but the stage is built only while boy is still
    // null. Without this test a second entry would start a second set of loops and timelines and
    // raise the fruit skin by another 15.
    if (!boy) {
        sidePanelLevel::enterStage(*this);
        // Comes before the steps below, which use the node pointers it fills in.
        findStageNodes();
        addPhotoFrame();
        buildFruitGrid();
        if (fruitSkin)
            fruitSkin->setPosition(fruitSkin->position().x, fruitSkin->position().y + 15);
        startBoyLoops();
        findEyeLens();
        putOnEverydayClothes();
        startToolTimelines();
    }
    // Outside the test above, so the base class is told of every entry, and on the first one it
    // finds the stage already built.
    LevelScene::onEnter();
}

void GamePlaySceneBoyDress::findStageNodes() {
    boy = engine::findChild(sceneRoot, "boy");
    spray = engine::findChild(sceneRoot, "spray");
    comb = engine::findChild(sceneRoot, "comb");
    shave = engine::findChild(sceneRoot, "shave");
    dress = engine::findChild(sceneRoot, "dress");
    itemGrid = engine::findChild(sceneRoot, "grid2");
    gridCross = engine::findChild(itemGrid, "cross");
    handPointing = engine::findChild(sceneRoot, "handPointing");
    for (std::size_t i = 0; i < toolButtons.size(); ++i)
        toolButtons[i] = engine::findChild(sceneRoot, "btn" + std::to_string(i));
    // An alias of "btn2", so it has to follow the loop that fills toolButtons. Its place is noted
    // here, before play can move it.
    itemButton = toolButtons[2];
    if (itemButton)
        itemButtonPosition = itemButton->position();
    fruitSkin = engine::findChildAs<engine::Sprite>(boy, "mainBone/headBone/fruit");

    scroll = engine::findChild(spray, "scroll");
    foamButton = engine::findChild(shave, "b1");
    soapBrushButton = engine::findChild(shave, "b2");
    razorButton = engine::findChild(shave, "b3");
    brush = engine::findChild(shave, "brush");
    face = engine::findChild(shave, "face");
    razor = engine::findChild(shave, "razor");
    // These names count from 1 while the array counts from 0: soaps[0] is "soap1" and soaps[2] is
    // "soap3". The stubble and the stones follow the same rule, unlike the tool buttons, which
    // start at "btn0".
    for (std::size_t i = 0; i < soaps.size(); ++i)
        soaps[i] = engine::findChild(shave, "soap" + std::to_string(i + 1));
    for (std::size_t i = 0; i < stubble.size(); ++i)
        stubble[i] = engine::findChild(shave, std::to_string(i + 1));
    for (std::size_t i = 0; i < stoneButtons.size(); ++i)
        stoneButtons[i] = engine::findChild(dress, "b" + std::to_string(i + 1));
}

// The picker was built in init(), but it can join the panel only now that findStageNodes() has
// looked up itemGrid.
void GamePlaySceneBoyDress::buildFruitGrid() {
    sidePanelLevel::attachToPanel(fruitPicker, itemGrid);
}

void GamePlaySceneBoyDress::startBoyLoops() {
    // The same file is run twice on the groom to get two separate timelines. The idle cycle below
    // plays its clips on the second one only, leaving boyTimeline for other clips.
    boyTimeline = runTimelineOn(boy, assets::kBoyFile);
    boyIdleTimeline = runTimelineOn(boy, assets::kBoyFile);
    if (!boy)
        return;
    engine::Timeline* idle = boyIdleTimeline;
    // The waits add up to 8.5 s a round: glasses play at 1 s, the smile comes at 4.33 s and the
    // glasses go on at 6 s, then 2.5 s pass before the next round.
    boy->runAction(engine::RepeatForever::create(engine::Sequence::create({
        wait(1.0f),
        call([idle] { playClip(idle, "playGlasses", false); }),
        wait(3.33f),
        call([idle] { playClip(idle, "smile", false); }),
        wait(1.67f),
        call([idle] { playClip(idle, "wearGlasses", false); }),
        wait(2.5f),
    })));
}

void GamePlaySceneBoyDress::startToolTimelines() {
    sprayTimeline = runTimelineOn(spray, assets::kSprayFile);
    combTimeline = runTimelineOn(comb, assets::kCombFile);
    shaveTimeline = runTimelineOn(shave, assets::kShaveFile);
    dressTimeline = runTimelineOn(dress, assets::kDressFile);
}

void GamePlaySceneBoyDress::dressBoy(const ClothesPictures& pictures) {
    // Skin i takes picture i, so both lists must keep the same order, and there can be no more
    // skins than the five pictures. A skin that isn't found is passed over and the others are
    // still dressed.
    for (std::size_t i = 0; i < assets::kClothesSkins.size(); ++i) {
        if (auto* skin = engine::findChildAs<engine::Sprite>(boy, assets::kClothesSkins[i]))
            skin->setTexture(pictures[i]);
    }
}

void GamePlaySceneBoyDress::putOnEverydayClothes() {
    dressBoy(assets::kEverydayClothes);
}

// --- Opening ---------------------------------------------------------------------------------

void GamePlaySceneBoyDress::onEnterTransitionDidFinish() {
    LevelScene::onEnterTransitionDidFinish();
    stopAllEffect();
    // The waits follow one another, so the popup opens at 5 s and the start voice plays at 10 s.
    // The spray button has a sequence of its own, which arms it at 6 s, so the player may already
    // be spraying when the start voice comes.
    runSequence(this, {
                          wait(5.0f),
                          call([this] { openStoryPopup(assets::kPopupSound); }),
                          wait(5.0f),
                          call([this] { playEffect(assets::kStartVoice); }),
                      });
    runSequence(this, {wait(6.0f), call([this] { armSprayButton(); })});
}

void GamePlaySceneBoyDress::armSprayButton() {
    // Touch and sprayReady are both needed: without touch levelTouchBegan() turns every tap away,
    // and without the flag the spray step is not armed.
    enableSceneTouch();
    sprayReady = true;
    playClip(sceneTimeline, "sprayBtnAnim", true);
    playEffect(assets::kSprayVoice);
    setShown(handPointing, false);
    if (handPointing)
        shakeNode(handPointing, 17, 0, 2);
}

// --- Touch -----------------------------------------------------------------------------------

bool GamePlaySceneBoyDress::levelTouchBegan(engine::Vec2 p) {
    // A frame button has just turned touch off or started the way out: the stage reacts to
    // nothing more.
    if (!isSceneTouchEnable() || levelNodes::isLeavingScene(this)) {
        // The tap is still claimed, with a sound as its only answer.
        playEffect(assets::kWrongTap);
        return true;
    }
    testGrooming(p);
    // The flag is read after grooming has had the tap, so a change made there counts at once. A
    // false answer means this tap opened the grid; it then goes unclaimed and never reaches the
    // dress test.
    if (fruitGridOpen && !testFruitGrid(p))
        return false;
    testDress(p);
    return true;
}

void GamePlaySceneBoyDress::levelTouchMoved(engine::Vec2 p) {
    if (isSceneTouchEnable() && soapBrushing)
        rubSoap(p);
}

void GamePlaySceneBoyDress::levelTouchEnded(engine::Vec2) {
    // Done before the touch test, so the pupil returns to rest even if touch was turned off while
    // the finger was down.
    resetEyesPosition();
    if (isSceneTouchEnable() && soapBrushing)
        putSoapBrushDown();
}

void GamePlaySceneBoyDress::resetEyesPosition() {
    if (eyeLens)
        eyeLens->setPosition(eyeRestPosition);
}

void GamePlaySceneBoyDress::showItemButtons(bool shown) {
    setShown(itemButton, shown);
}

bool GamePlaySceneBoyDress::hitsPart(engine::Node* tool, engine::Node* part, engine::Vec2 p) {
    // The null tests come first, so getChildRect() is only asked about nodes that were found; a
    // missing tool or part counts as a miss.
    return tool && part && levelNodes::rectContains(getChildRect(tool, part), p);
}

bool GamePlaySceneBoyDress::hitsStage(engine::Node* node, engine::Vec2 p) {
    return levelNodes::boxContains(node, p);
}
