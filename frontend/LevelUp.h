// The level-complete popup a level shows over itself: the level's number, a random rating of one
// or two stars with star bursts, a congratulation sound, and home, replay and next buttons.
// An overlay layer, not a scene; it stores nothing.
#pragma once

#include "app/ScreenFactory.h"
#include "toolkit/Animations.h"
#include "toolkit/Music.h"

namespace engine {
class Menu;
class Node;
class ParticleSystem;
class Timeline;
class Touch;
class TouchListener;
}  // namespace engine

class LevelUp : public Animations, public Music {
public:
    // The popup for level `level` (1 to 10) of the level layer `layer`; `menu`, when given, is
    // a menu of the level to disable and hide. Null if the popup cannot be made.
    static LevelUp* create(engine::Menu* menu, engine::Node* layer, int level) {
        return createScreen<LevelUp>(menu, layer, level);
    }
    static LevelUp* createLevelUp(engine::Menu* menu, engine::Node* layer, int level) {
        return create(menu, layer, level);
    }

    using Animations::init;
    // Loads "levelUpMenu.csb", shows the level's number picture and stops the star bursts. The
    // popup takes no touch until showLevel() has started.
    virtual bool init(engine::Menu* menu, engine::Node* layer, int level);

    // The entrance: the sound and the "enter" clip, then (one frame later) the rating and its
    // clip, and the star bursts frame by frame. The caller first adds the popup to its layer.
    void showLevel();
    // Hides the next button (level 10 has no following level).
    void hideNext();
    // Starts level `n` (1 to 10) with the scene fade; other numbers do nothing.
    void runSceneNumber(int n);

    // Plays the selection sound for every touch once the popup is up, and answers the three
    // buttons. Never claims the touch, so the level's own listeners still see it.
    bool onTouchBegan(engine::Touch* touch);

    engine::Node* levelLayer = nullptr;
    int levelNumber = 0;
    engine::TouchListener* popupListener = nullptr;
    engine::Node* popupRoot = nullptr;
    engine::Timeline* popupTimeline = nullptr;
    engine::Node* popupBg = nullptr;
    engine::Node* popupHomeButton = nullptr;
    engine::Node* popupReplayButton = nullptr;
    engine::Node* popupNextButton = nullptr;
    engine::ParticleSystem* starBurst1 = nullptr;
    engine::ParticleSystem* starBurst2 = nullptr;
    engine::ParticleSystem* starBurst3 = nullptr;
    bool popupReady = false;
    // The rating drawn by showLevel(): 1 or 2; 0 before.
    int starRating = 0;

private:
    static bool hits(engine::Node* button, engine::Vec2 point);
};
