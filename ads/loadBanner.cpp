// Banner requests and the vertical squeeze that makes room for the banner.
#include "ads/loadBanner.h"

#include "ads/NDKHelper.h"
#include "ads/SendMessageWithParams.h"
#include "app/StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Director.h"
#include "engine/io/KeyValueStore.h"

// Makes room for a banner by shrinking a layer's height, using a banner height kept in the
// key-value store. The flag storedKey::scaleY decides the path: while it is unset a banner request
// goes out through setScale, and once it is set setSceneScale computes the squeeze. setScale takes
// no argument, so bannerLayer has to be set before it is called.
loadBanner::loadBanner() = default;

loadBanner::~loadBanner() {
    bannerLayer = nullptr;
}

engine::Value loadBanner::adMobBundle() {
    engine::Value params;
    params.dict().set("bundleid", "loadADMob");
    return params;
}

void loadBanner::loadBannerAd(engine::Node* layer) {
    if (!engine::KeyValueStore::instance().boolForKey(storedKey::scaleY, false)) {
        bannerLayer = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::setSceneScale(engine::Node* layer) {
    if (!layer)
        return;
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    bool heightKnown = store.boolForKey(storedKey::scaleY, false);
    bool allowed = store.boolForKey(storedKey::bannerAllowed, false);
    if (heightKnown) {
        engine::Director& director = engine::Director::instance();
        // The height of the design area on the device, in pixels.
        int sceneHeight =
            static_cast<int>(director.displayView()->scaleY() * director.winSize().height);
        int banner = store.intForKey(storedKey::adData, 0);
        // The share of the height left to the layer: a banner of 120 in a scene of 720 gives 1 -
        // 120/720, about 0.83. A scene height of 0 or less gives 0, which the check below turns
        // away.
        double scale = sceneHeight > 0 ? 1.0 - static_cast<double>(banner) / sceneHeight : 0.0;
        engine::logDiagnosticFormat("ad size form java %f", static_cast<double>(banner));
        engine::logDiagnosticFormat("device scene height %d", sceneHeight);
        engine::logDiagnosticFormat("scale of scene %f", scale);
        if (scale <= 0 || scale > 1) {
            // A banner that would take the whole scene (or a negative height) is not shown and
            // squeezes nothing: the game stays whole and playable.
            engine::logFormat("banner of %d px does not fit a scene of %d px; not shown", banner,
                              sceneHeight);
            layer->setScaleY(1.0f);
            return;
        }
        SendMessageWithParams("showAd", nullptr);
        // Scaling works about the anchor point, so the bottom edge stays put and the height given
        // up comes off the top.
        layer->setAnchorPoint({0, 0});
        layer->setScaleY(static_cast<float>(scale));
    } else if (allowed) {
        bannerLayer = layer;
        setScale();
    }
}

void loadBanner::setScale() {
    engine::Value params = adMobBundle();
    SendMessageWithParams("loadAdMobBanner", &params);
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    // The reply may arrive after this object is gone; the weak reference then yields null and the
    // handler does nothing.
    engine::WeakRef<loadBanner> self(this);
    NDKHelper::AddSelector(
        "bannerSel", "returnFromBanner",
        [self](engine::Node* target, const engine::Value* data) {
            if (loadBanner* banner = self.get())
                banner->returnFromBanner(target, data);
        },
        bannerLayer);
}

void loadBanner::returnFromBanner(engine::Node*, const engine::Value*) {}
