// The first link of every screen: room for the banner ad.
//
// Once the Java part has reported the banner's height, setSceneScale squeezes a layer vertically
// toward the bottom edge, so that the banner at the top covers none of the game.
#pragma once

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

class loadBanner : public engine::Layer {
public:
    loadBanner();
    ~loadBanner() override;

    // The node's own scale setters stay usable next to the banner request below.
    using engine::Node::setScale;

    // Asks for a banner for `layer` while no height is known, else squeezes `layer` for it.
    void loadBannerAd(engine::Node* layer);
    // With a known banner height: sends "showAd" and squeezes `layer` to leave the banner's
    // strip free at the top. A banner as high as the scene or higher (or of a negative height)
    // is not shown and leaves `layer` unsqueezed. Without a height but with banners allowed: asks
    // for a banner. Else nothing. A null layer does nothing.
    void setSceneScale(engine::Node* layer);
    // Sends "loadAdMobBanner" and makes "returnFromBanner" on `bannerLayer` the one handler of
    // the group "bannerSel".
    void setScale();
    // The registered handler of "returnFromBanner"; the height itself arrives as the bridge's
    // banner-size reply, so there is nothing to do here.
    void returnFromBanner(engine::Node* node, const engine::Value* params);

    // The layer of the last banner request; null until one is made.
    engine::Node* bannerLayer = nullptr;

protected:
    // The parameters of the ad requests: {"bundleid": "loadADMob"}.
    static engine::Value adMobBundle();
};
