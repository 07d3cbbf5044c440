// The last link of every screen: the loading screen shown while an interstitial ad is asked for.
//
// loadInterAd puts a full-screen loading picture with a filling bar over a layer, asks the Java
// part to load an interstitial and later to show it, and takes the loading screen away again:
// on a timer, or when the Java part reports that the ad was closed ("onCloseReturn"). The stored
// "useCase", "load" and "show" say how (see showImage).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/WeakRef.h"
#include "toolkit/Animations.h"
#include "toolkit/Music.h"

namespace engine {
class Menu;
class ParticleSystem;
class ProgressBar;
class Sprite;
}  // namespace engine

class loadAd : public Animations, public Music {
public:
    loadAd();
    ~loadAd() override;

    // Shows the loading screen on `layer`, with `menu` (may be null) disabled meanwhile.
    void loadInterAd(engine::Node* layer, engine::Menu* menu);
    // Builds the loading screen on `adLayer`, asks for an interstitial, and continues by the
    // stored "useCase" u (fallback 2), "load" L (fallback 5) and "show" S (fallback 1):
    //   u = 1, 2   the bar waits 1 s and fills over L s; the loading screen goes 0.2 s later.
    //              Meanwhile the ad is shown S + 1 s after the start.
    //   u = 3      the ad is shown after 0.2 s and the loading screen goes 0.2 s later.
    // Any other use case runs as the fallback 2, and each number is taken only in 0..60 (else
    // its fallback), the fill at most kLongestFillSeconds: a level is never left behind its
    // loading screen, whatever the server sent and whether or not the Java part answers.
    // Without a layer nothing happens.
    void showImage();
    // The handler of "returnFromAD": only logs.
    void returnFromAD(engine::Node* node, const engine::Value* params);
    // The handler of "onCloseReturn": the ad was closed. Stops the bar's timer, squeezes for the
    // banner, clears "isOnLoading", removes the loading screen if it is still up and enables the
    // menu again.
    void onCloseReturn(engine::Node* node, const engine::Value* params);

    // A screen left while its loading screen shows clears "isOnLoading", unless a newer
    // loading screen (the next screen's, built before this one leaves) has set it since.
    void onExit() override;

    static constexpr int kLongestFillSeconds = 10;

    engine::Node* adLayer = nullptr;  // receives the loading screen; squeezed afterwards
    engine::Menu* adMenu = nullptr;   // the screen's buttons, disabled while loading; may be null

    // The loading screen's nodes while it is up; all null once it has gone.
    engine::Sprite* loadingBg = nullptr;  // its root, on adLayer
    engine::Sprite* loadingStrip = nullptr;
    engine::Sprite* loadingTextBg = nullptr;
    engine::Sprite* loadingPub = nullptr;
    engine::Sprite* loadingTitle = nullptr;
    engine::ParticleSystem* titleSparkle = nullptr;
    engine::ProgressBar* loadingBar = nullptr;
    engine::Vec2 stripPos, textBgPos, pubPos, titlePos;

private:
    // Makes "onCloseReturn" the one ad handler and asks the Java part to show the interstitial.
    void showInterstitial();
    // The end of a timed loading screen: "isOnLoading" off, banner back, room made for it.
    void finishLoading(const char* logText);
    // Removes the loading screen `screen` (if still up) and enables the menu again.
    void removeLoadingScreen(engine::Node* screen);
    void forgetLoadingScreen();
    // Whether the loading screen built last is still up.
    bool isLoadingScreenShown() const;

    // Layer and menu may belong to other screens and go first; the delayed steps check these.
    engine::WeakRef<engine::Node> adLayerRef_;
    engine::WeakRef<engine::Menu> adMenuRef_;
    engine::WeakRef<engine::Node> loadingBgRef_;
};
