// The start scene of every launch: writes the start values of the stored settings and, 0.4 s
// after it has appeared, moves on to the splash. It shows nothing and takes no touch.
#pragma once

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"

class Policy : public loadAd {
public:
    static Policy* create() { return createScreen<Policy>(); }
    static engine::Scene* createScene() { return sceneWithScreen<Policy>(); }
    // Commits the launch start values if the splash never came to commit them (a run ended
    // within the start scene).
    ~Policy() override;

    // Purges the texture cache and writes the launch start values.
    bool init() override;
    // Logs "policy"; 0.4 s later removes all event listeners and fades to the splash.
    void onEnterTransitionDidFinish() override;
};
