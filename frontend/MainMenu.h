// The title screen: the painted garden with the bride and the groom, whose pupils follow the
// finger, the play button to the level map, the more-fun link to the maker's other games, the
// sound button and the cross-promotion panel on top. The one screen without a banner.
#pragma once

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
class ParticleSystem;
class Timeline;
class Touch;
}  // namespace engine

class MainMenu : public loadAd {
public:
    static MainMenu* create() { return createScreen<MainMenu>(); }
    static engine::Scene* createScene() { return sceneWithScreen<MainMenu>(SceneKind::Physics); }

    // Drops the cached pictures, allows banners, registers the touch listener and builds the
    // title scene from "mainBg.csb" and its children.
    bool init() override;
    // Music, sound button, the black band above the design area, the cross-promotion panel;
    // hides the banner and shows the menu at full height.
    void onEnter() override;
    // The title comes in, then the welcome line and the looped idle clips.
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    // Also the handler of a cancelled touch.
    void onTouchEnded(engine::Touch* touch);

    // The play button's action, run in the frame after the press: banner room, then the map.
    void playAction();

    engine::Node* menuRoot = nullptr;
    engine::Timeline* menuTimeline = nullptr;
    engine::Node* moreFunButton = nullptr;
    engine::Timeline* moreFunTimeline = nullptr;
    engine::Node* titleNode = nullptr;
    engine::Timeline* titleTimeline = nullptr;
    engine::Node* playButton = nullptr;
    engine::Timeline* playTimeline = nullptr;
    engine::Node* treeNode = nullptr;
    engine::Timeline* treeTimeline = nullptr;
    engine::Node* girlNode = nullptr;
    engine::Timeline* girlTimeline = nullptr;
    engine::Node* boyNode = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    engine::Node* girlLens = nullptr;
    engine::Vec2 girlLensRest;
    engine::Node* boyLens = nullptr;
    engine::Vec2 boyLensRest;
    engine::ParticleSystem* touchSparkle = nullptr;

private:
    // The pupils and the sparkle follow the point `p` (layer space).
    void followFinger(engine::Vec2 p);
};
