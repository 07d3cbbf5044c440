// Level 2, the groom gets ready: he is sprayed, combed and shaved, picks fruit from a grid that
// flies to his hand, gets a coat set with four stones and changes into his wedding clothes.
//
// Progress is the step flags below, each arming one tap (the soap: the brush's drag) and set by
// the chain that ends the step before. Steps are tested in the order the player meets them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

class GamePlaySceneBoyDress : public LevelScene {
public:
    static GamePlaySceneBoyDress* create() { return createScreen<GamePlaySceneBoyDress>(); }
    static engine::Scene* createScene() { return levelSceneWithoutWorld<GamePlaySceneBoyDress>(); }

    // The frame's set-up with level 2's values, the expression loop and the fruit picker.
    bool init() override;
    // The stage's nodes and timelines found and started, the groom in his everyday clothes.
    void onEnter() override;
    // The opening: the story popup and, after 6 s, the spray button armed.
    void onEnterTransitionDidFinish() override;

    // The values level 2 gives the frame.
    static LevelFrameConfig frameValues();

    // --- The fruit grid ----------------------------------------------------------------------
    // Hides every icon, then shows the six of itemCategory.
    void gridFun();
    // Hides every icon and the grid.
    void gridFunOut();
    // Flies a copy of `picture` from `fromCell` to `toSkin`, then puts it on the skin.
    void updateTexture(int category, const std::string& picture, engine::Node* fromCell,
                       engine::Sprite* toSkin);
    // Puts the pupil back at its rest position.
    void resetEyesPosition();

    // --- Nodes and timelines of the stage ----------------------------------------------------
    engine::Node* boy = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    engine::Timeline* boyIdleTimeline = nullptr;
    engine::Node* spray = nullptr;
    engine::Timeline* sprayTimeline = nullptr;
    engine::Node* comb = nullptr;
    engine::Timeline* combTimeline = nullptr;
    engine::Node* shave = nullptr;
    engine::Timeline* shaveTimeline = nullptr;
    engine::Node* dress = nullptr;
    engine::Timeline* dressTimeline = nullptr;
    engine::Node* itemGrid = nullptr;   // "grid2"
    engine::Node* gridCross = nullptr;  // "grid2" / "cross"
    engine::Node* handPointing = nullptr;
    std::array<engine::Node*, 5> toolButtons{};   // "btn0" to "btn4"
    engine::Node* scroll = nullptr;               // "spray" / "scroll"
    engine::Node* foamButton = nullptr;           // "shave" / "b1"
    engine::Node* soapBrushButton = nullptr;      // "shave" / "b2"
    engine::Node* razorButton = nullptr;          // "shave" / "b3"
    engine::Node* brush = nullptr;                // "shave" / "brush"
    engine::Node* face = nullptr;                 // "shave" / "face"
    engine::Node* razor = nullptr;                // "shave" / "razor"
    std::array<engine::Node*, 3> soaps{};         // "shave" / "soap1" to "soap3"
    std::array<engine::Node*, 4> stubble{};       // "shave" / "1" to "4"
    std::array<engine::Node*, 4> stoneButtons{};  // "dress" / "b1" to "b4"
    engine::Sprite* fruitSkin = nullptr;
    engine::Node* itemButton = nullptr;  // "btn2", the grid's one category button
    engine::Vec2 itemButtonPosition;
    ItemPicker fruitPicker;
    std::string itemFolder;  // "makeUp/item0/": the full pictures
    int itemCategory = 0;

    // --- Step flags and counters -------------------------------------------------------------
    bool sprayReady = false;
    bool scrollReady1 = false, scrollReady2 = false, scrollReady3 = false;
    bool sprayApplyReady = false;
    bool combReady = false;
    bool shaveReady = false;
    bool foamReady = false;
    bool soapBrushReady = false;
    bool soapBrushing = false;
    // The brush is on its way back after being put down; it can be taken once it is back.
    bool soapBrushReturning = false;
    bool rubSoundPlayed = false;
    int moveCount = 0;
    bool razorReady = false;
    bool fruitGridOpen = false;
    bool dressReady = false;
    bool stoneReady1 = false, stoneReady2 = false, stoneReady3 = false, stoneReady4 = false;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;
    void showItemButtons(bool shown) override;

private:
    using ClothesPictures = std::array<const char*, 5>;

    // Set-up and entering.
    void buildFruitPicker();
    void findStageNodes();
    void buildFruitGrid();
    void startBoyLoops();
    void startToolTimelines();
    void dressBoy(const ClothesPictures& pictures);
    void putOnEverydayClothes();
    void armSprayButton();

    // Whether `p` hits `part`, a child of the tool `tool`, by its rectangle in the tool's
    // parent's space (the tool is neither scaled nor rotated). An empty box holds no point.
    static bool hitsPart(engine::Node* tool, engine::Node* part, engine::Vec2 p);
    // Whether `p` hits a direct child of the stage by its own box.
    static bool hitsStage(engine::Node* node, engine::Vec2 p);

    // Spray, comb and shave (GamePlaySceneBoyDressGrooming.cpp), in the order they come.
    void testGrooming(engine::Vec2 p);
    void tapSprayButton();
    void tapScroll(int k);
    void endScrolling();
    void applySpray();
    void tapComb();
    void tapShaveButton();
    void tapFoam();
    void pickUpSoapBrush();
    void rubSoap(engine::Vec2 q);
    void finishSoap();
    void putSoapBrushDown();
    void tapRazor();

    // Fruit, dress and stones (GamePlaySceneBoyDressOutfit.cpp).
    // Answers false when the touch opened the grid (the touch is then not claimed).
    bool testFruitGrid(engine::Vec2 p);
    void openFruitGrid(int category);
    void pickFruit(const PickedItem& item);
    void closeFruitGrid();
    void testDress(engine::Vec2 p);
    void tapDressButton();
    void tapStone(int k);
    void endLevel();
    void putOnWeddingClothes();
};
