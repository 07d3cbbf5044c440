// The splash: its nodes, the jingle and the hand-over to the main menu.
#include "frontend/Splash.h"

#include "ads/Promotion.h"
#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/io/TextureCache.h"
#include "engine/net/WebClient.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "frontend/MainMenu.h"

namespace {

const char* const kSplashFile = "splashLandPel.csb";
const char* const kJingle = "allPubSounds/pellacorn.mp3";
// The stay and the leave add up: loadNextScene is called at 5 s and the menu's scene is started at
// 6 s.
constexpr float kStaySeconds = 5.0f;
constexpr float kLeaveSeconds = 1.0f;
constexpr float kBurstDelaySeconds = 1.0f;
constexpr float kBurstSeconds = 1.66f;

// Adds a burst that gives off nothing until resetSystem is called on it. Its order of 6 keeps it
// above the splash picture at 0, although the bursts are added first.
engine::ParticleSystem* addStoppedBurst(engine::Node* layer, const char* file, float x, float y) {
    engine::ParticleSystem* burst = engine::ParticleSystem::create(file);
    burst->setPosition(x, y);
    layer->addChild(burst, 6);
    burst->stopSystem();
    return burst;
}

}  // namespace

bool Splash::init() {
    if (!loadAd::init())
        return false;
    engine::TextureCache::instance().releaseUnused();
    // Must come before callForLinks below, so that the reset cannot wipe out anything the requests
    // store.
    writePromotionStartValues();

    podiumBurst = addStoppedBurst(this, "particles/onPodium.plist", 480, 270);
    candyBurst = addStoppedBurst(this, "particles/candy_0.plist", 480, 260);

    splashRoot = engine::SceneFile::createNode(kSplashFile);
    splashTimeline = engine::SceneFile::createTimeline(kSplashFile);
    splashRoot->setPosition(480, 320);
    splashRoot->setAnchorPoint({0.5f, 0.5f});
    addChild(splashRoot, 0);
    // The timeline has to be running on the node before onEnterTransitionDidFinish can play a clip
    // on it.
    splashRoot->runAction(splashTimeline);

    Promotion::instance()->callForLinks();

    // This countdown runs on the picture's node, apart from the clip and jingle sequence on the
    // layer, so neither delays the other.
    splashRoot->runAction(engine::Sequence::create(
        {engine::Wait::create(kStaySeconds), engine::CallFunc::create([this] {
             // When the move has already begun, the web client is left alone too, not just the
             // scene change.
             if (leaving)
                 return;
             // Requests still waiting for the promotion server are dropped; the picture
             // downloads go on after the splash is gone.
             engine::WebClient::destroyInstance();
             loadNextScene();
         })}));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Waits for the transition to end so that the clip is seen from its first frame. The bursts
    // and the jingle share one step and therefore start together, 1 s into the clip.
    runAction(engine::Sequence::create(
        {engine::CallFunc::create([this] { splashTimeline->play("timeLineSN", false); }),
         engine::Wait::create(kBurstDelaySeconds), engine::CallFunc::create([this] {
             candyBurst->resetSystem();
             podiumBurst->resetSystem();
             playEffect(kJingle);
         }),
         engine::Wait::create(kBurstSeconds)}));
}

void Splash::loadNextScene() {
    if (leaving)
        return;
    engine::logDiagnostic("splash: on to the main menu");
    // Set before the one-second wait and not after it, so a second call during that second returns
    // at the check above instead of starting the menu twice.
    leaving = true;
    runAction(engine::Sequence::create(
        {engine::Wait::create(kLeaveSeconds), engine::CallFunc::create([this] {
             engine::Director::instance().eventDispatcher().removeAllEventListeners();
             runScene(MainMenu::createScene());
         })}));
}
