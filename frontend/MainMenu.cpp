// The title screen: building it from its scene files, entering, the pupils that follow the
// finger, the more-fun link and the play button.
#include "frontend/MainMenu.h"

#include "ads/SendMessageWithParams.h"
#include "ads/mainAd.h"
#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/core/Director.h"
#include "engine/event/EventListener.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/TextureCache.h"
#include "engine/platform/Device.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "frontend/GamePlaySceneSelection.h"
#include "toolkit/LevelNodes.h"

namespace {

// A market: address rather than a web page, so the device's store app has to answer it.
constexpr const char* kMakersGames = "market://search?q=pub:Pellacorn";
// Each step of the path is one child deeper in a skeleton. The bride's and the groom's skeletons
// share this layout, so one path serves both, and renaming a bone in either scene file loses that
// pupil.
constexpr const char* kPupilPath = "mainBone/headBone/lenzBone/lenz";
constexpr float kPupilRange = 3.0f;

// The children of "mainBg.csb" and the scene file whose timeline each one runs.
constexpr const char* kMoreFun = "moreFun.csb";
constexpr const char* kTitle = "title.csb";
constexpr const char* kPlay = "play.csb";
constexpr const char* kTree = "tree.csb";
constexpr const char* kGirl = "mainGirlSkeleton.csb";
constexpr const char* kBoy = "mainBoySkeleton.csb";

// A missing pupil gives the zero point, which onTouchEnded does not use because it checks the
// pupil first.
engine::Vec2 restOf(engine::Node* pupil) {
    return pupil ? pupil->position() : engine::Vec2{};
}

}  // namespace

bool MainMenu::init() {
    if (!loadAd::init())
        return false;
    engine::TextureCache::instance().releaseUnused();
    engine::KeyValueStore::instance().setBool(storedKey::bannerAllowed, true);

    engine::TouchListener* listener = engine::TouchListener::create();
    // A touch that onTouchBegan claims stops here and does not reach listeners behind this layer.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](engine::Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    // A cancelled touch must also stop the sparkle and bring the pupils back, or they would stay
    // where the finger last was.
    listener->onTouchCancelled = [this](engine::Touch* touch) { onTouchEnded(touch); };
    engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);

    menuRoot = engine::SceneFile::createNode("mainBg.csb");
    menuRoot->setPosition(480, 320);
    menuRoot->setAnchorPoint({0.5f, 0.5f});
    addChild(menuRoot, 0);
    menuTimeline = levelNodes::runTimelineOn(menuRoot, "mainBg.csb");
    // The background is held on its first frame; the movement on this screen comes from the
    // children's own timelines below.
    menuTimeline->gotoFrameAndPause(0);

    moreFunButton = engine::findChild(menuRoot, "moreFun");
    moreFunTimeline = levelNodes::runTimelineOn(moreFunButton, kMoreFun);
    // The shift is relative to the place given in the scene file. The touch test uses the node's
    // bounding box, so the area that answers moves along with the picture.
    if (moreFunButton)
        moreFunButton->setPosition(moreFunButton->position() + engine::Vec2{220, 0});

    titleNode = engine::findChild(menuRoot, "title");
    titleTimeline = levelNodes::runTimelineOn(titleNode, kTitle);

    playButton = engine::findChild(menuRoot, "play");
    playTimeline = levelNodes::runTimelineOn(playButton, kPlay);
    if (playButton)
        playButton->setPosition(playButton->position() + engine::Vec2{70, 50});

    treeNode = engine::findChild(menuRoot, "tree");
    treeTimeline = levelNodes::runTimelineOn(treeNode, kTree);

    girlNode = engine::findChild(menuRoot, "girl");
    girlTimeline = levelNodes::runTimelineOn(girlNode, kGirl);
    boyNode = engine::findChild(menuRoot, "boy");
    boyTimeline = levelNodes::runTimelineOn(boyNode, kBoy);

    // Searched from the girl's own node and not from the menu root, since the boy has a pupil at
    // the same path.
    girlLens = girlNode ? engine::findChild(girlNode, kPupilPath) : nullptr;
    // Must be read before the first touch: followFinger moves the pupil, and this is the only
    // record of where it belongs.
    girlLensRest = restOf(girlLens);
    boyLens = boyNode ? engine::findChild(boyNode, kPupilPath) : nullptr;
    boyLensRest = restOf(boyLens);

    touchSparkle = engine::ParticleSystem::create("particles/tinyExp.plist");
    touchSparkle->setPosition(480, 320);
    addChild(touchSparkle, 6);
    // Kept silent until a finger goes down; onTouchBegan restarts it and onTouchEnded stops it
    // again.
    touchSparkle->stopSystem();
    return true;
}

void MainMenu::onEnter() {
    playbackGroundMusic("sounds/bg.mp3");
    addSoundButton(900, 60, this);

    // Fills the strip above the design area that a banner squeeze leaves free.
    engine::Sprite* band = engine::Sprite::create("black.png");
    // Anchored at its lower left corner, the band grows upward from y 640, the top edge of a
    // design area whose centre is at y 320. Its order of 20 covers the sparkle at 6 and stays
    // under the panel at 30.
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10.0f);
    band->setPosition(0, 640);
    addChild(band, 20);

    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    store.setBool(storedKey::bannerAllowed, true);
    // Made before "isOnMain" is set: the panel reads the value the last screen left.
    mainAd* panel = mainAd::createmainAd(adMenu, this);
    store.setBool(storedKey::isAdShowing, false);
    store.setBool(storedKey::isOnMain, true);
    // The banner is hidden here and not given up: playAction sends "showAd" when the player leaves
    // for the map.
    SendMessageWithParams("hideAd", nullptr);
    setScaleY(1.0f);
    if (panel)
        addChild(panel, 30);
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Counted from the end of the transition, the title comes in at 0.5 s and everything else
    // starts at 2.5 s. The sequence runs on this layer, so playAction's stopAllActions cancels
    // what is left: a press on play at 1 s means the welcome line is never heard.
    runAction(engine::Sequence::create({
        engine::Wait::create(0.5f),
        engine::CallFunc::create([this] { levelNodes::playClip(titleTimeline, "anim1", false); }),
        engine::Wait::create(2.0f),
        engine::CallFunc::create([this] {
            playEffect("main-page/welcome.mp3");
            levelNodes::playClip(titleTimeline, "anim2", true);
            levelNodes::playClip(moreFunTimeline, "anim", true);
            levelNodes::playClip(playTimeline, "anim", true);
            levelNodes::playClip(treeTimeline, "anim", true);
            levelNodes::playClip(girlTimeline, "anima", true);
            levelNodes::playClip(boyTimeline, "anim", true);
        }),
    }));
}

void MainMenu::followFinger(engine::Vec2 p) {
    // iMover gets the rest position as well as the finger's, so the pupil's range is tied to a
    // fixed point and not to wherever the last move left it.
    iMover(kPupilRange, girlLens, girlLensRest, p);
    iMover(kPupilRange, boyLens, boyLensRest, p);
    touchSparkle->setPosition(p);
}

bool MainMenu::onTouchBegan(engine::Touch* touch) {
    // A refused touch brings no moved or ended call, so nothing has to be undone.
    if (!isSceneTouchEnable())
        return false;
    engine::Vec2 p = convertToNodeSpace(touch->location());
    followFinger(p);
    touchSparkle->resetSystem();

    // This branch does not return: the touch is still claimed, and the pupils go on following the
    // finger until it lifts.
    if (moreFunButton && moreFunButton->boundingBox().containsPoint(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3");
        engine::Device::instance().openURL(kMakersGames);
    }
    if (playButton && playButton->boundingBox().containsPoint(p)) {
        stopAllEffect();
        playEffect("sounds/selection.mp3");
        // Together with removing the listeners this makes the press count once; a second tap
        // before the map appears cannot start playAction again.
        disableSceneTouch();
        engine::Director::instance().eventDispatcher().removeAllEventListeners();
        // Going through an action puts the scene change after the touch dispatch instead of inside
        // it. It runs on the button and not on this layer, whose actions playAction stops.
        playButton->runAction(
            engine::Sequence::create({engine::CallFunc::create([this] { playAction(); })}));
        return false;
    }
    return true;
}

void MainMenu::onTouchMoved(engine::Touch* touch) {
    followFinger(convertToNodeSpace(touch->location()));
}

void MainMenu::onTouchEnded(engine::Touch*) {
    touchSparkle->stopSystem();
    if (girlLens)
        girlLens->setPosition(girlLensRest);
    if (boyLens)
        boyLens->setPosition(boyLensRest);
}

// The banner is asked for before "showAd" is sent, because the desktop's Java part shows a banner
// only once one has been requested. The "isOnMain" mark is cleared before the map is made, so the
// map's code does not find the title screen's value.
void MainMenu::playAction() {
    loadBannerAd(this);
    stopAllActions();
    unscheduleAll();
    engine::KeyValueStore::instance().setBool(storedKey::isOnMain, false);
    SendMessageWithParams("showAd", nullptr);
    runScene(GamePlaySceneSelection::createScene());
}
