// Level 4, the bride arrives: the hall is made ready for her. The player wakes the sleeping boy
// with water, wipes the two puddles with a towel, sets up a table and picks its design, places
// and lights the cake, draws and cuts out a doll, colours the lamps with three pencils, and
// watches the girls and the bride arrive in a closing chain of speech popups.
//
// Progress is the step flags below; each arms one tap or drag and is set by the chain that ends
// the step before. The buttons stand at the bottom of the screen; there is no expression loop,
// no photo and no story popup at the start.
#pragma once

#include <functional>
#include <string>

#include "levels/frame/IndexedGroups.h"
#include "levels/frame/LevelFrame.h"

class GamePlaySceneSandalForgot : public LevelScene {
public:
    static GamePlaySceneSandalForgot* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneSandalForgot>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneSandalForgot>(); }

    // The values level 4 gives the frame.
    static LevelFrameConfig frameValues();

    // The frame's set-up, the stage held at frame 0 with every sub-stage, then LoadButton().
    virtual bool init(engine::PhysicsWorld* world);
    // The black mask and the exit dialog; nothing else enters with the layer.
    void onEnter() override;
    // The opening: the start sound, the water 5 s later, and the three idle loops.
    void onEnterTransitionDidFinish() override;

    // Places the frame buttons in the bottom row, adds the particle systems (with a third one
    // that is never started) and the unused photo border, and shows the interstitial loading
    // screen on the layer.
    void LoadButton();

    // --- Sub-stages: a child of the stage and the timeline of its own scene file ------------
    engine::Node* handPointer = nullptr;
    engine::Timeline* handTimeline = nullptr;
    engine::Node* curtainNode = nullptr;
    engine::Timeline* curtainTimeline = nullptr;
    engine::Node* sleepNode = nullptr;
    engine::Timeline* sleepTimeline = nullptr;
    engine::Node* boyNode = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    engine::Node* tableBg = nullptr;
    engine::Timeline* tableTimeline = nullptr;
    engine::Node* cakeBg = nullptr;
    engine::Timeline* cakeTimeline = nullptr;
    engine::Node* lampBg = nullptr;
    engine::Timeline* lampTimeline = nullptr;
    engine::Node* lampHand = nullptr;
    engine::Timeline* lampHandTimeline = nullptr;
    engine::Node* girlBg = nullptr;
    engine::Timeline* girlsTimeline = nullptr;
    NumberedRow<engine::Node*, 2> girls;
    NumberedRow<engine::Timeline*, 2> princessTimelines;
    NumberedRow<engine::Node*, 2> popups;
    NumberedRow<engine::Timeline*, 2> popupTimelines;
    engine::Node* groomNode = nullptr;
    engine::Timeline* groomTimeline = nullptr;

    // --- Named nodes ------------------------------------------------------------------------
    NumberedRow<engine::Node*, 2> waterItems;   // 1 the water, 2 the towel
    NumberedRow<engine::Node*, 2> floorWaters;  // the two puddles
    NumberedRow<engine::Node*, 5> items;        // the strip of item buttons
    NumberedRow<engine::Node*, 3> tableStands;
    engine::Sprite* tableNode = nullptr;
    engine::Node* designGrid = nullptr;
    NumberedRow<engine::Node*, 6> designCells;
    NumberedRow<engine::Node*, 2> cakeItems;    // 1 the cake's place, 2 the match box
    NumberedRow<engine::Node*, 2> cakeButtons;  // 1 the doll pencil, 2 the cutter
    engine::Node* dollOutline = nullptr;
    engine::Node* dollLine = nullptr;
    NumberedRow<engine::Node*, 3> pencils;
    NumberedRow<engine::Node*, 3> lampLines;
    NumberedRow<engine::Node*, 6> colourLamps;
    NumberedRow<engine::Node*, 6> plainLamps;
    engine::ParticleSystem* dressParticle = nullptr;  // made by LoadButton(), never started

    // --- Step flags and counters ------------------------------------------------------------
    bool waterReady = false, towelReady = false, towelAgainReady = false;
    bool wipingFloor1 = false, wipingFloor2 = false;
    NumberedRow<bool, 5> itemReady;
    bool draggingItem3 = false;
    NumberedRow<bool, 3> standReady;
    NumberedRow<bool, 6> designReady;
    bool matchReady = false;
    NumberedRow<bool, 2> cakeButtonReady;
    bool drawingDoll = false;
    NumberedRow<bool, 3> pencilReady;
    NumberedRow<bool, 3> drawingLamp;
    bool rubSoundOn = false;
    int rubCount = 0;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    // Set-up.
    void loadSubStages();
    void findNamedNodes();
    void startIdleLoops();

    // The touch groups, in the order a tap meets them; true when the tap started a drag,
    // which ends the handler.
    bool testWaterAndTowel(engine::Vec2 p);
    bool testTowelAgain(engine::Vec2 p);
    bool testItems(engine::Vec2 p);
    void testTableStands(engine::Vec2 p);
    void testDesigns(engine::Vec2 p);
    void testMatchBox(engine::Vec2 p);
    bool testCakeButtons(engine::Vec2 p);
    bool testPencils(engine::Vec2 p);

    // A counted move of a rub or a drawing: the rubbing cue on every 40th.
    void countRubMove();
    // Starts the looped rubbing or drawing sound once and hides the hint.
    void startRubSound(const std::string& sound, engine::Node* hint);
    // Leaves a rub: its sound and the count stop.
    void endRub();
    // Shows the pointing hand with its tip on the middle of `target`, wherever the content
    // puts the target.
    void showHandOver(engine::Node* target);
    // Picks up a dragged tool: whatever its return still had to do is dropped.
    static void takeTool(engine::Node* tool);
    // Sends a tool home over `seconds`, then runs `then` (may be empty) on the tool itself.
    static void sendToolHome(engine::Node* tool, engine::Vec2 home, float seconds,
                             std::function<void()> then);

    // Opens the strip item `item`: holds the scene on `frame`, plays `coming` on `comingOn`,
    // and a second later loops `blinks` on `blinksOn` and sets `ready`.
    void openItem(int item, int frame, engine::Timeline* comingOn, const char* coming,
                  engine::Timeline* blinksOn, const char* blinks, bool& ready);

    // Phase 1, wake-up.
    void pourWater();
    void tapItem1();
    // Phase 2, the floor.
    void takeTowel(bool secondPuddle);
    void wipePuddle(engine::Vec2 p, int puddle);
    void puddleDry(int puddle);
    void releaseTowel(int puddle);
    // Phase 3, the table.
    void tapItem2();
    void tapStand1();
    void tapStand2();
    void chooseDesign(int design);
    void tapStand3();
    // Phase 4, the cake.
    void takeItem3();
    void dragItem3(engine::Vec2 p);
    void releaseItem3();
    void tapItem4();
    void lightMatch();
    // Phase 5, the doll.
    void takeDollPencil();
    void drawDoll(engine::Vec2 p);
    void dollDrawn();
    void releaseDollPencil();
    void cutDoll();
    // Phase 6, the lamps.
    void tapItem5();
    void takePencil(int pencil);
    void drawLampLine(engine::Vec2 p, int pencil);
    void lampsColoured(int pencil);
    void releasePencil(int pencil);
    engine::Node* pencilHint(int pencil) const;
    // Phase 7, the closing chain of speech popups and the level-complete popup.
    void startClosingChain();
};
