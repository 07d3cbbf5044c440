// The level frame's set-up (when the layer is made) and entering (when it joins the stage).
#include "levels/frame/LevelFrame.h"

#include <cstdlib>

#include "ads/exitMenu.h"
#include "engine/action/Composite.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::wait;

namespace {

constexpr float kEdgeBorder = 3;
// Added to the height only, so the box reaches above the visible area and not past its sides.
constexpr float kOwnEdgeBoxExtraHeight = 200;
constexpr engine::Vec2 kParticleHome{480, 320};
// Outside the 960 by 640 design area, so what is parked here stays out of sight until it is moved
// in.
constexpr engine::Vec2 kOffScreen{1100, 1100};

// One voice loop's files and waits. The files are numbered from 0, so a count of 4 draws 0 to 3,
// and prefix points at a literal that outlives every copy of the shape.
struct VoiceLoopShape {
    const char* prefix;
    long count;
    float leadingWait;  // before the draw
    float firstWait;    // between the draw and the voice
};

// Anything but DressUpVoices gets the expressions shape, None included, so the caller must turn
// None away first.
VoiceLoopShape voiceLoopShape(LevelVoiceLoop loop) {
    if (loop == LevelVoiceLoop::DressUpVoices)
        return {"dress-up/speaking/", 4, 1.0f, 2.0f};
    return {"expressions/", 13, 0.0f, 2.0f};
}

engine::EventDispatcher& dispatcher() {
    return engine::Director::instance().eventDispatcher();
}

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------

bool LevelScene::setUpLevelFrame(const LevelFrameConfig& config, engine::PhysicsWorld* world) {
    // Stored before anything else, because the steps below read their values from config_ and not
    // from the parameter.
    config_ = config;
    if (!loadAd::init())
        return false;
    engine::TextureCache::instance().releaseUnused();
    // Only the SceneWorld branch stores the world; with OwnEdgeBox the argument is ignored and
    // physicsWorld stays null.
    if (config_.physics == LevelPhysics::SceneWorld)
        setPhyWorld(world);
    else
        buildOwnEdgeBox();
    registerFrameListeners();
    createFrameButtons();
    addSoundButton(config_.soundButtonPosition, this);
    createFrameParticles();
    loadStage();
    // Set last, once set-up has gone through; levels with buttonsGated take button taps only while
    // this holds.
    buttonsActive = true;
    return true;
}

void LevelScene::setPhyWorld(engine::PhysicsWorld* world) {
    physicsWorld = world;
    engine::Size visible = engine::Director::instance().visibleSize();
    edgeBox = engine::PhysicsBody::createEdgeBox(visible, {}, kEdgeBorder);
    engine::Node* holder = engine::Node::create();
    holder->setPosition(visible.width / 2, visible.height / 2);
    addChild(holder);
}

void LevelScene::buildOwnEdgeBox() {
    engine::Size visible = engine::Director::instance().visibleSize();
    // The centre below is half of the enlarged height, so the bottom edge stays at y = 0: a
    // visible area of 960 by 640 gives a box of 960 by 840 centred at (480, 420).
    engine::Size box{visible.width, visible.height + kOwnEdgeBoxExtraHeight};
    edgeBox = engine::PhysicsBody::createEdgeBox(box, {}, kEdgeBorder);
    engine::Node* holder = engine::Node::create();
    holder->setPosition(box.width / 2, box.height / 2);
    addChild(holder);
}

void LevelScene::registerFrameListeners() {
    // Contacts need the scene's world, so the levels that build their own edge box register no
    // contact listener.
    if (config_.physics == LevelPhysics::SceneWorld) {
        engine::ContactListener* contacts = engine::ContactListener::create();
        contacts->onContactBegin = [this] { return onContactBegin(); };
        contacts->onContactPreSolve = [this] { return onContactPreSolve(); };
        contacts->onContactPostSolve = [this] { onContactPostSolve(); };
        dispatcher().addEventListenerWithSceneGraphPriority(contacts, this);
    }
    // The accelerometer is listened to but moves nothing.
    dispatcher().addEventListenerWithSceneGraphPriority(
        engine::AccelerationListener::create([](const engine::Acceleration&) {}), this);

    engine::TouchListener* touches = engine::TouchListener::create();
    // A touch that onTouchBegan claims goes no further to listeners behind this layer; one it
    // answers with false still does.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchMoved = [this](engine::Touch* touch) { onTouchMoved(touch); };
    touches->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    // A cancelled touch ends like a lifted finger, so a level's drag is not left hanging when the
    // system interrupts it.
    touches->onTouchCancelled = [this](engine::Touch* touch) { onTouchEnded(touch); };
    dispatcher().addEventListenerWithSceneGraphPriority(touches, this);
}

// The sprites have no parent yet, so keep() holds them until addFrameButtons places them.
void LevelScene::createFrameButtons() {
    homeButton = keep(engine::Sprite::create(config_.homePicture));
    nextButton = keep(engine::Sprite::create(config_.nextPicture));
    captureButton = keep(engine::Sprite::create(config_.capturePicture));
    // In the other capture modes photoFrame stays null, which is how addPhotoFrame knows to do
    // nothing.
    if (config_.capture == LevelPhotoCapture::Full)
        photoFrame = keep(engine::Sprite::create("frame.png"));
    // When the buttons are placed here, the later call from enterLevelFrame finds their parents
    // set and leaves them alone.
    if (config_.placeButtonsAtSetUp)
        addFrameButtons();
}

void LevelScene::createFrameParticles() {
    explosionParticle = keep(engine::ParticleSystem::create(config_.explosionFile));
    touchSparkle = keep(engine::ParticleSystem::create(config_.sparkleFile));
}

void LevelScene::loadStage() {
    sceneRoot = keep(engine::SceneFile::createNode(config_.sceneFile));
    sceneTimeline = keep(engine::SceneFile::createTimeline(config_.sceneFile));
}

// --- Entering --------------------------------------------------------------------------------

void LevelScene::enterLevelFrame() {
    addStage();
    addFrameButtons();
    loadInterAd(this, nullptr);
    startVoiceLoop();
    addFrameParticles();
    attachStoryPopup();
    findEyeLens();
    addHintHand();
    addPhotoFrame();
    addBlackMask();
    addExitDialog();
}

void LevelScene::adopt(engine::Node* node, int z) {
    if (node && !node->parent())
        addChild(node, z);
}

void LevelScene::addStage() {
    // A stage that already has a parent is left as it is, so entering again neither moves it nor
    // starts its timeline twice.
    if (!sceneRoot || sceneRoot->parent())
        return;
    if (config_.centreSceneRoot) {
        sceneRoot->setPosition(480, 320);
        sceneRoot->setAnchorPoint({0.5f, 0.5f});
    }
    addChild(sceneRoot, config_.sceneRootZ);
    sceneRoot->runAction(sceneTimeline);
}

void LevelScene::addFrameButtons() {
    // Position is set only on the first placing, so a button the level has moved since keeps its
    // place when the layer enters again.
    if (homeButton && !homeButton->parent()) {
        homeButton->setPosition(config_.homePosition);
        adopt(homeButton, config_.buttonZ);
    }
    if (nextButton && !nextButton->parent()) {
        nextButton->setPosition(config_.nextPosition);
        nextButton->setScale(1.0f);
        adopt(nextButton, config_.buttonZ);
    }
    // With neither flag set the photo button is created but never joins the layer here; a level
    // that wants it must add it itself.
    bool placesCapture = config_.placeButtonsAtSetUp || config_.showCaptureWhenEntering;
    if (placesCapture && captureButton && !captureButton->parent()) {
        captureButton->setPosition(config_.capturePosition);
        adopt(captureButton, config_.buttonZ);
        if (config_.showCaptureWhenEntering)
            captureButton->setVisible(false);
    }
}

void LevelScene::startVoiceLoop() {
    if (config_.voiceLoop == LevelVoiceLoop::None)
        return;
    // A DressUpVoices round lasts 1 + 2 + 10 = 13 s with the voice at 3 s; an Expressions round
    // lasts 12 s with the voice at 2 s.
    VoiceLoopShape shape = voiceLoopShape(config_.voiceLoop);
    std::vector<engine::FiniteTimeAction*> steps;
    if (shape.leadingWait > 0)
        steps.push_back(wait(shape.leadingWait));
    // The draw runs inside the sequence, so each round picks anew. The number goes through
    // expressionIndex because the voice plays in a separate step two seconds later; the shape is
    // captured by value since this function has long returned by then.
    steps.push_back(
        call([this, shape] { expressionIndex = static_cast<int>(lrand48() % shape.count); }));
    steps.push_back(wait(shape.firstWait));
    steps.push_back(call(
        [this, shape] { playEffect(shape.prefix + std::to_string(expressionIndex) + ".mp3"); }));
    steps.push_back(wait(10.0f));
    runAction(engine::RepeatForever::create(engine::Sequence::create(steps)));
}

void LevelScene::addFrameParticles() {
    if (explosionParticle && !explosionParticle->parent()) {
        explosionParticle->setPosition(kParticleHome);
        adopt(explosionParticle, 5);
        // Stopped as soon as it is added, so nothing bursts on entering; restartExplosion sets it
        // off later.
        explosionParticle->stopSystem();
    }
    if (touchSparkle && !touchSparkle->parent()) {
        touchSparkle->setPosition(kParticleHome);
        adopt(touchSparkle, 6);
        touchSparkle->stopSystem();
    }
}

void LevelScene::attachStoryPopup() {
    // startPopup doubles as the mark that the popup was found, so entering again does not run its
    // timeline a second time.
    if (config_.popupNode.empty() || startPopup)
        return;
    startPopup = engine::findChild(sceneRoot, config_.popupNode);
    popupTimeline = levelNodes::runTimelineOn(startPopup, config_.popupFile);
}

void LevelScene::findEyeLens() {
    // The test on eyeLens also protects the rest position: reading it again on a later entry could
    // record a pupil that is turned towards a finger.
    if (config_.pupilPath.empty() || eyeLens)
        return;
    eyeLens = engine::findChild(sceneRoot, config_.pupilPath);
    if (eyeLens)
        eyeRestPosition = eyeLens->position();
}

void LevelScene::addHintHand() {
    // Made and added in one step, so unlike the set-up sprites it needs no keep().
    if (!config_.hintHand || hintHand)
        return;
    hintHand = engine::Sprite::create("hand-XS.png");
    hintHand->setPosition(kOffScreen);
    verticalExponentialMovementDown(hintHand);
    addChild(hintHand, 3);
}

void LevelScene::addPhotoFrame() {
    if (!photoFrame || photoFrame->parent())
        return;
    // Anchored at its lower left corner to lie from the layer's origin, and hidden until a full
    // capture shows it.
    photoFrame->setAnchorPoint({0, 0});
    photoFrame->setPosition(0, 0);
    photoFrame->setVisible(false);
    addChild(photoFrame, 20);
}

void LevelScene::addBlackMask() {
    engine::Sprite* mask = engine::Sprite::create("black.png");
    // With the lower left corner as anchor and y at 640, the top of the design area, the scaled
    // mask grows only upwards and to the right and never covers the stage.
    mask->setAnchorPoint({0, 0});
    mask->setScale(9.8f, 10.0f);
    mask->setPosition(0, 640);
    addChild(mask, 20);
}

void LevelScene::addExitDialog() {
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, this);
    if (!dialog)
        return;
    dialog->setGlobalZOrder(10);
    // Far above the photo border and the black mask, which both sit at 20.
    addChild(dialog, 100);
}
