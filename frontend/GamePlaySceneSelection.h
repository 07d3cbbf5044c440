// The level map: an animated landscape with ten level buttons, a home button back to the title
// screen, the sound button, a bobbing hand and the exit dialog. Nothing is locked: every level
// can be started at any time, and the first accepted button press is final.
#pragma once

#include <array>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"

namespace engine {
class ImageMenuItem;
class Menu;
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
enum class TouchEventType;
}  // namespace engine

class GamePlaySceneSelection : public loadAd {
public:
    static GamePlaySceneSelection* create() { return createScreen<GamePlaySceneSelection>(); }
    static engine::Scene* createScene() { return sceneWithScreen<GamePlaySceneSelection>(); }

    // Builds the map from "SelectionScene.csb", the home and sound buttons, the sparkle, the
    // hand and the exit dialog, and gives each "Button_<k>" of the file its level handler.
    bool init() override;
    // The map comes alive: its entrance clip, then the looped clips and the hand.
    void onEnterTransitionDidFinish() override;

    // The home item's callback: back to the title screen.
    void eventHandler(engine::Ref* sender);
    // The handler of level button `index` (zero-based: 0 starts level 1) for any touch event
    // on it. The first accepted press starts its level; later presses do nothing. An index
    // without a level (a "Button_11") is only remembered.
    void levelButtonTouched(engine::Ref* sender, engine::TouchEventType type, int index);

    engine::Node* mapRoot = nullptr;
    engine::Timeline* mapTimeline = nullptr;
    std::array<engine::Node*, 3> treeNodes{};
    std::array<engine::Timeline*, 3> treeTimelines{};
    engine::Node* waveNode = nullptr;
    engine::Timeline* waveTimeline = nullptr;
    engine::Node* smallButterfly = nullptr;
    engine::Timeline* smallButterflyTimeline = nullptr;
    engine::Node* bigButterfly = nullptr;
    engine::Timeline* bigButterflyTimeline = nullptr;
    engine::ImageMenuItem* homeItem = nullptr;
    engine::Menu* mapMenu = nullptr;
    engine::ParticleSystem* selectSparkle = nullptr;
    engine::Sprite* mapHand = nullptr;
    int chosenLevel = 0;
    bool levelStarting = false;

private:
    void attachLevelButtons();
};
