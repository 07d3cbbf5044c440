// Level 3, ring making: the groom, in welding glasses, brings the ring and hammers it, welds it
// twice, paints it gold with a brush, sets a diamond on it, and then decorates the ring, its box
// and its tag from a picture panel as often as he likes. The level ends on the finished look.
//
// Progress is the tool flags below: each arms one tap on a tool button ("b1" to "b5"), set by
// the chain that ends the tool before; the brush and the diamond are then dragged.
#pragma once

#include <array>
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

class GamePlaySceneRing : public LevelScene {
public:
    static GamePlaySceneRing* create() { return createScreen<GamePlaySceneRing>(); }
    static engine::Scene* createScene() { return levelSceneWithoutWorld<GamePlaySceneRing>(); }

    // The frame's set-up with level 3's values, the expression loop and the decoration picker.
    bool init() override;
    // The stage's nodes found, the groom's timeline started, the panel filled and hidden.
    void onEnter() override;
    // The opening: the groom walks in, the story popup, and after 12 s the first tool.
    void onEnterTransitionDidFinish() override;

    // The values level 3 gives the frame.
    static LevelFrameConfig frameValues();

    // --- The decoration panel ----------------------------------------------------------------
    // Hides every item picture, then shows the six of gridCategory.
    void gridFun();
    // Hides every item picture and the panel.
    void gridFunOut();
    // Flies a copy of `picture` from `item` to `target`, then shows it there.
    void updateTexture(int category, const std::string& picture, engine::Node* item,
                       engine::Sprite* target);
    // Nothing: the groom's eyes do not follow the finger in this level.
    void resetEyesPosition();

    // --- Nodes and timelines of the stage ----------------------------------------------------
    engine::Node* boyNode = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    engine::Node* gridButtonsNode = nullptr;        // "gridBtns"
    std::array<engine::Node*, 3> gridButtons{};     // "btn1" to "btn3" in it
    engine::Node* gridNode = nullptr;               // "grid"
    std::array<engine::Sprite*, 3> decorTargets{};  // "design", "boxBottom", "tag"
    std::array<std::string, 3> itemFolders;         // "ring/item<c>/"
    std::array<engine::Node*, 5> toolButtons{};     // "b1" to "b5"
    engine::Node* handPointing = nullptr;
    engine::Node* ringColored = nullptr;
    engine::Node* whiteRing1 = nullptr;
    engine::Node* whiteRing2 = nullptr;
    engine::Node* diamondComplete = nullptr;
    engine::Node* diamondHalf = nullptr;
    ItemPicker decorationPicker;

    // --- Step flags ----------------------------------------------------------------------------
    int gridCategory = 0;
    int gridRow = 0;
    bool rubSoundOn = false;
    bool b1Ready = false, b2Ready = false, b2AgainReady = false, b3Ready = false, b4Ready = false,
         b5Ready = false;
    bool painting = false, placingDiamond = false;
    // The brush or the diamond is on its way back after a release; it can be taken again
    // once it is back.
    bool brushReturning = false, diamondReturning = false;
    bool decorating = false;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;
    void showItemButtons(bool shown) override;

private:
    // Set-up and entering.
    void buildDecorationPicker();
    void findStageNodes();
    void buildDecorationPanel();
    void bringBoy();
    void armFirstTool();

    // The tools, in the order they come.
    void tapRingButton();
    void hammer();
    void weldFirst();
    void weldSecond();
    void takeBrush();
    void paint(engine::Vec2 p);
    void finishPainting();
    void putBrushBack();
    void takeDiamond();
    void moveDiamond(engine::Vec2 p);
    void putDiamondBack();
    void openDecorations();

    // The decoration panel (GamePlaySceneRingDecoration.cpp). Answers false when a category
    // button took the touch (the touch is then not claimed).
    bool decorate(engine::Vec2 p);
    void chooseCategory(int category);
    void applyDecoration(const PickedItem& item);

    // The stage point under the layer point `p` (the stage lies at the layer's origin).
    engine::Vec2 stagePoint(engine::Vec2 p) const;
};
