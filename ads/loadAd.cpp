// The interstitial loading screen: building it, its timers, and the ad-closed reply.
#include "ads/loadAd.h"

#include <algorithm>

#include "ads/NDKHelper.h"
#include "ads/PromotionRules.h"
#include "ads/SendMessageWithParams.h"
#include "app/StoredKeys.h"
#include "engine/action/Composite.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/action/Progress.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kLoadingScreenZ = 29;

// The loading screen that set "isOnLoading" last; only it may clear the flag when it leaves.
const loadAd* loadingOwner = nullptr;

// A stored ad number, or `fallback` when it lies outside 0..60 (a value from an older store or
// an outside writer), so that the seconds below can neither overflow nor run for hours.
int storedAdNumber(const char* key, int fallback) {
    int value = engine::KeyValueStore::instance().intForKey(key, fallback);
    return value >= 0 && value <= PromotionRules::kMaxAdNumber ? value : fallback;
}

// A move by `delta` over `seconds` and back, for ever.
engine::Action* swayForever(float seconds, engine::Vec2 delta) {
    return engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(seconds, delta), engine::MoveBy::create(seconds, -delta)}));
}

}  // namespace

loadAd::loadAd() {
    stripPos = textBgPos = pubPos = titlePos = engine::Vec2{0, 0};
}

loadAd::~loadAd() {
    if (loadingOwner == this)
        loadingOwner = nullptr;
}

void loadAd::onExit() {
    if (loadingOwner == this && isLoadingScreenShown()) {
        engine::KeyValueStore::instance().setBool(storedKey::isOnLoading, false);
        loadingOwner = nullptr;
    }
    Animations::onExit();
}

void loadAd::loadInterAd(engine::Node* layer, engine::Menu* menu) {
    adLayer = layer;
    adMenu = menu;
    adLayerRef_ = layer;
    adMenuRef_ = menu;
    showImage();
}

void loadAd::showImage() {
    engine::Node* layer = adLayerRef_.get();
    if (!layer) {
        engine::logLine("loadAd: no layer for the loading screen");
        return;
    }
    // 1. The root, over everything on the layer; the buttons wait.
    loadingBg = engine::Sprite::create("Adloading/bg.png");
    loadingBg->setPosition(0, 0);
    loadingBg->setAnchorPoint({0, 0});
    layer->addChild(loadingBg, kLoadingScreenZ);
    loadingBgRef_ = loadingBg;
    if (engine::Menu* menu = adMenuRef_.get())
        menu->setEnabled(false);

    // 2. Places relative to the visible area.
    engine::Size visible = engine::Director::instance().visibleSize();
    float w = visible.width, h = visible.height;
    stripPos = {w * 0.5f, h * 0.5f - h * 34 / 100};
    textBgPos = {w * 0.5f, h * 0.5f + h * 13 / 100};

    // 3. No banner and no squeeze while loading.
    engine::KeyValueStore::instance().setBool(storedKey::isOnLoading, true);
    loadingOwner = this;
    SendMessageWithParams("hideAd", nullptr);
    layer->setScaleY(1.0f);

    // 4. The background proper, turned for a portrait screen.
    engine::Sprite* background = engine::Sprite::create("Adloading/bg.png");
    background->setPosition(w * 0.5f, h * 0.5f);
    if (w < h)
        background->setRotation(90);
    loadingBg->addChild(background, 1);

    // 5., 6. The text panel with the publisher and the title on it.
    loadingTextBg = engine::Sprite::create("Adloading/textBg.png");
    loadingTextBg->setPosition(textBgPos);
    loadingBg->addChild(loadingTextBg, 2);
    double panelW = loadingTextBg->contentSize().width;
    double panelH = loadingTextBg->contentSize().height;
    pubPos = {static_cast<float>(panelW * 0.5),
              static_cast<float>(panelH * 0.5 + panelH * 25.7 / 100)};
    titlePos = {static_cast<float>(panelW * 0.5),
                static_cast<float>(panelH * 0.5 - panelH * 3.7 / 100)};
    loadingPub = engine::Sprite::create("Adloading/pub.png");
    loadingPub->setPosition(pubPos);
    loadingTextBg->addChild(loadingPub, 2);
    loadingTitle = engine::Sprite::create("Adloading/title.png");
    loadingTitle->setPosition(titlePos);
    loadingTextBg->addChild(loadingTitle, 2);

    // 7., 8. The strip and the bar that fills along it from the left.
    loadingStrip = engine::Sprite::create("Adloading/strip.png");
    loadingStrip->setPosition(stripPos);
    loadingBg->addChild(loadingStrip, 3);
    loadingBar = engine::ProgressBar::create("Adloading/bar.png");
    loadingBar->setType(engine::ProgressBar::Type::Bar);
    loadingBar->setMidpoint({0, 0.5f});
    loadingBar->setBarChangeRate({1, 0});
    loadingBar->setPosition(stripPos);
    loadingBar->setPercentage(0);
    loadingBg->addChild(loadingBar, 4);  // over the strip it fills, or it never shows

    // 9., 10. Sparkles behind the title, and the title swaying.
    titleSparkle = engine::ParticleSystem::create("Adloading/title.plist");
    titleSparkle->setPosition(loadingTextBg->position());
    loadingBg->addChild(titleSparkle, 2);
    titleSparkle->resetSystem();
    loadingTitle->runAction(swayForever(1.0f, {0, 10}));
    loadingTitle->runAction(swayForever(2.1f, {5, 0}));

    // 11., 12. Ask for the interstitial; its first answer only logs.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    engine::WeakRef<loadAd> self(this);
    NDKHelper::AddSelector(
        "AdSelectors", "returnFromAD",
        [self](engine::Node* target, const engine::Value* data) {
            if (loadAd* ad = self.get())
                ad->returnFromAD(target, data);
        },
        layer);
    engine::Value params = adMobBundle();
    SendMessageWithParams("requestAdMobInterstitial", &params);

    // 14. The timers. Each step names the loading screen it belongs to, so a second loading
    // screen built meanwhile is left to its own timers.
    int useCase = storedAdNumber(storedKey::useCase, kUseCaseFallback);
    if (useCase < 1 || useCase > 3) {
        engine::logFormat("loadAd: use case %d has no timed sequence; using %d", useCase,
                          kUseCaseFallback);
        useCase = kUseCaseFallback;
    }
    int loadSeconds =
        std::min(storedAdNumber(storedKey::load, kLoadSecondsFallback), kLongestFillSeconds);
    int showSeconds = storedAdNumber(storedKey::show, kShowSecondsFallback);
    engine::WeakRef<engine::Node> screen(loadingBg);
    auto call = [self](auto step) {
        return engine::CallFunc::create([self, step] {
            if (loadAd* ad = self.get())
                step(ad);
        });
    };
    auto showAd = call([](loadAd* ad) { ad->showInterstitial(); });
    auto removeScreen = call([screen](loadAd* ad) { ad->removeLoadingScreen(screen.get()); });
    if (useCase == 1 || useCase == 2) {
        loadingBar->runAction(engine::Sequence::create(
            {engine::Wait::create(1.0f),
             engine::ProgressFromTo::create(static_cast<float>(loadSeconds), 0, 100),
             call([](loadAd* ad) { ad->finishLoading("i am back form hell"); }),
             engine::Wait::create(0.2f), removeScreen}));
        runAction(engine::Sequence::create(
            {engine::Wait::create(static_cast<float>(showSeconds + 1)), showAd}));
    } else if (useCase == 3) {
        runAction(engine::Sequence::create(
            {engine::Wait::create(0.2f), showAd, engine::Wait::create(0.2f),
             call([](loadAd* ad) { ad->finishLoading("i am back form another hell"); }),
             removeScreen}));
    }
}

void loadAd::showInterstitial() {
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    engine::WeakRef<loadAd> self(this);
    NDKHelper::AddSelector(
        "AdSelectors", "onCloseReturn",
        [self](engine::Node* target, const engine::Value* data) {
            if (loadAd* ad = self.get())
                ad->onCloseReturn(target, data);
        },
        adLayerRef_.get());
    engine::Value params = adMobBundle();
    SendMessageWithParams("loadAdMobInterstitial", &params);
}

void loadAd::finishLoading(const char* logText) {
    engine::KeyValueStore::instance().setBool(storedKey::isOnLoading, false);
    SendMessageWithParams("showAd", nullptr);
    setSceneScale(adLayerRef_.get());
    engine::logDiagnostic(logText);
}

void loadAd::removeLoadingScreen(engine::Node* screen) {
    if (screen) {
        if (screen == loadingBgRef_.get())
            forgetLoadingScreen();
        screen->removeFromParent();
    }
    if (engine::Menu* menu = adMenuRef_.get())
        menu->setEnabled(true);
}

void loadAd::forgetLoadingScreen() {
    loadingBg = nullptr;
    loadingStrip = loadingTextBg = loadingPub = loadingTitle = nullptr;
    titleSparkle = nullptr;
    loadingBar = nullptr;
    loadingBgRef_.reset();
}

bool loadAd::isLoadingScreenShown() const {
    engine::Node* screen = loadingBgRef_.get();
    return screen && screen->parent();
}

void loadAd::returnFromAD(engine::Node*, const engine::Value*) {
    engine::logDiagnostic("i am called returnFromAD");
}

void loadAd::onCloseReturn(engine::Node*, const engine::Value*) {
    engine::logDiagnostic("i am called onCloseReturn");
    bool shown = isLoadingScreenShown();
    if (shown && loadingBar)
        loadingBar->stopAllActions();
    setSceneScale(adLayerRef_.get());
    engine::KeyValueStore::instance().setBool(storedKey::isOnLoading, false);
    if (shown)
        loadingBgRef_.get()->removeFromParent();
    forgetLoadingScreen();
    if (engine::Menu* menu = adMenuRef_.get())
        menu->setEnabled(true);
}
