// A stand-in for the publisher's splash: the screen the start scene leads to until the real
// splash exists. It shows one label picture and nothing else.
#pragma once

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"

class SplashPlaceholder : public loadAd {
public:
    static SplashPlaceholder* create() { return createScreen<SplashPlaceholder>(); }
    static engine::Scene* createScene() { return sceneWithScreen<SplashPlaceholder>(); }

    bool init() override;
};
