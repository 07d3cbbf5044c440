// The publisher's splash, the second scene of every launch: an animated logo with two particle
// bursts and a jingle. It resets the promotion keys, starts the promotion downloads, and six
// seconds after it was made moves on to the main menu, whatever the downloads are doing. It
// takes no touch.
#pragma once

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"

namespace engine {
class ParticleSystem;
class Timeline;
}  // namespace engine

class Splash : public loadAd {
public:
    static Splash* create() { return createScreen<Splash>(); }
    static engine::Scene* createScene() { return sceneWithScreen<Splash>(); }

    // Purges the texture cache, writes the promotion start values, builds the splash and starts
    // the promotion requests; 5 s later calls loadNextScene.
    bool init() override;
    // Plays the splash clip; 1 s later the bursts and the jingle.
    void onEnterTransitionDidFinish() override;
    // Once only: 1 s later removes all event listeners and fades to the main menu.
    void loadNextScene();

    engine::Node* splashRoot = nullptr;          // "splashLandPel.csb"
    engine::Timeline* splashTimeline = nullptr;  // its timeline
    engine::ParticleSystem* podiumBurst = nullptr;
    engine::ParticleSystem* candyBurst = nullptr;
    bool leaving = false;  // the move to the main menu has started
};
