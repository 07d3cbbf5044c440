// Level 5, shoe making: the groom makes the bride's sandals. Tool buttons slide in one after
// another in a bar: a cutter opens a curved glass window, a needle punches the lace holes and the
// laces are threaded in order, a chosen shoe design is polished, a flower and a heel are picked
// from grids and confirmed with a tick; a closing popup leads to the level-complete popup.
//
// The home and next buttons are children of the scene file; there is no expression loop and no
// photo. Shoe, flower and heel cells carry no step flag: they lie off the stage while their grid
// is not up.
#pragma once

#include <functional>
#include <string>

#include "levels/frame/IndexedGroups.h"
#include "levels/frame/LevelFrame.h"

class GamePlaySceneShoeMaking : public LevelScene {
public:
    static GamePlaySceneShoeMaking* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneShoeMaking>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneShoeMaking>(); }

    // The values level 5 gives the frame.
    static LevelFrameConfig frameValues();

    // The frame's set-up, the background music and every named node of the stage.
    virtual bool init(engine::PhysicsWorld* world);
    // The stage, its popups, the groom and the button bar with their timelines, the particles,
    // the hidden tools and the hint hand, the black mask and the exit dialog.
    void onEnter() override;
    // The story popup, the groom walking in, and the glass window with the first button.
    void onEnterTransitionDidFinish() override;

    // --- Nodes of the stage -----------------------------------------------------------------
    engine::Node* endPopup = nullptr;
    engine::Timeline* endPopupTimeline = nullptr;
    engine::Node* boyNode = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    engine::Node* buttonBar = nullptr;
    engine::Timeline* buttonBarTimeline = nullptr;
    NumberedRow<engine::Node*, 5> toolButtons;  // cutter, needle, polish, flower, heel
    NumberedRow<engine::Node*, 3> buttonIcons;  // the tool pictures on the first three
    engine::Node* cutterTool = nullptr;
    engine::Node* needleTool = nullptr;
    engine::Node* polishTool = nullptr;
    engine::Node* glassWindow = nullptr;
    NumberedRow<engine::Node*, 3> laceHoles;
    NumberedRow<engine::Node*, 2> shoeBase;  // the plain shoe halves
    engine::Sprite* shoeNode = nullptr;      // the polished shoe
    NumberedRow<engine::Node*, 5> shoeCells;
    NumberedRow<engine::Node*, 6> flowerCells;
    engine::Sprite* flowerFlyer = nullptr;
    engine::Sprite* flowerNode = nullptr;
    engine::Node* tickNode = nullptr;
    engine::Node* heelCutter = nullptr;
    NumberedRow<engine::Node*, 6> heelCells;
    engine::Sprite* heelFlyer = nullptr;
    engine::Sprite* heelNode = nullptr;
    engine::ParticleSystem* rubStars = nullptr;

    // --- Step flags and values --------------------------------------------------------------
    bool cutterReady = false, draggingCutter = false, cutterAgainReady = false;
    bool needleReady = false, draggingNeedle = false;
    bool needleTap2Ready = false, needleTap3Ready = false;
    NumberedRow<bool, 3> laceReady;
    bool polishReady = false, draggingPolish = false, polishSoundOn = false;
    bool flowerButtonReady = false, heelCutterReady = false, heelButtonReady = false;
    bool flowerTickReady = false, heelTickReady = false;
    bool cutterSoundOn = false;
    int chosenIndex = 0;  // the last chosen shoe, flower or heel, 1-based
    int flowerIndex = 0;  // the last chosen flower, 0-based

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    // The click every tool and grid tap makes, and the cutter's looping sound.
    static constexpr const char* kClick = "sounds/selection.mp3";
    static constexpr const char* kCutterSound = "shoes-making/cutter.mp3";

    // Set-up and entering.
    void findStageNodes();
    void addHintHand();
    void walkGroomIn();

    // The steps of a touch, all tested on every touch in this order.
    void testGlassAndLaces(engine::Vec2 p);
    void testShoeFlowerAndHeel(engine::Vec2 p);

    // Picks up a dragged tool: whatever its return still had to do is dropped.
    static void takeTool(engine::Node* tool);
    // The return of a let-go tool, all run on the tool: home over 0.4 s, hidden, its icon
    // back, the hint hidden; 0.1 s later the button's attract clip.
    void returnTool(engine::Node* tool, engine::Vec2 home, int icon, const std::string& attract);
    void showHintAt(engine::Vec2 point);

    // The glass window.
    void takeCutter();
    void dragCutter(engine::Vec2 p);
    void tapCutterOnGlass();
    // The needle and the laces.
    void takeNeedle();
    void dragNeedle(engine::Vec2 p);
    void tapNeedleSecond();
    void tapNeedleThird();
    void threadLace(int lace);
    // The shoe design and the polish.
    void chooseShoe(int shoe);
    void takePolish();
    void polishShoe(engine::Vec2 p);
    void shoePolished();
    void releasePolish();
    // The flower.
    void openFlowerGrid();
    void chooseFlower(int flower);
    void confirmFlower();
    // The heel and the end.
    void cutHeel();
    void openHeelGrid();
    void chooseHeel(int heel);
    void confirmHeel();
    // What a grid choice flies where: the flying copy, the picture on the shoe, the flight's
    // end and the flyer's way back, the grid's clip once it has landed, the voice on landing
    // (may be null) and the tick flag it arms.
    struct Flight {
        engine::Sprite* flyer;
        engine::Sprite* onShoe;
        engine::Vec2 target, back;
        const char* gridClip;
        const char* voice;
        bool GamePlaySceneShoeMaking::*tickReady;
    };
    // Flies the flyer with `picture` onto the shoe and arms the tick; scene touch is off until
    // it has landed.
    void flyChoice(const Flight& flight, const std::string& picture);
    // Hides the tick and stops its motion once a choice is confirmed.
    void putTickAway();
};
