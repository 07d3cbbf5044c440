// Level 10, travelling, the last of the story: a towel cleans the ship's mirror, seven parts
// rebuild the steering wheel, a paged column of six designs colours it (confirmed by the tick),
// five pieces make the map and two gears repair the engine; then the story popup, the rope, the
// voyage to the island and the level-complete popup without a next button.
//
// Progress is the step flags below, each arming one tap or drag, set by the chain that ends the
// step before. `index` is the current part (0 to 6), map piece (0 to 4) or gear (0 and 1).
#pragma once

#include <array>

#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

class GamePlaySceneTravelling : public LevelScene {
public:
    static GamePlaySceneTravelling* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneTravelling>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneTravelling>(); }

    // The frame's set-up with level 10's values, the ship's nodes and timelines, the designs.
    virtual bool init(engine::PhysicsWorld* world);
    void onEnter() override;
    // The step buttons come in and the towel button blinks.
    void onEnterTransitionDidFinish() override;

    static LevelFrameConfig frameValues();

    // The towel cleans the mirror once a dust spot's opacity is below this.
    static constexpr int kCleanDustOpacity = 80;

    // Opens the colour column: frame and arrows shown, step buttons hidden, the page's three
    // designs shown (every sound effect stops on the way).
    void gridFun();
    // Closes it: frame, arrows and designs hidden.
    void gridFunOut();

    // --- Nodes and timelines of the ship -----------------------------------------------------
    std::array<engine::Node*, 5>
        stepButtons{};                         // "btn0".."btn4": towel, parts, colour, map, repair
    std::array<engine::Node*, 5> stepItems{};  // their "item0".."item4"
    engine::Node* towel = nullptr;
    engine::Node* towelWet = nullptr;  // the towel's "t"
    std::array<engine::Node*, 2> dust{};
    engine::Node* steeringMaking = nullptr;
    engine::Timeline* steeringTimeline = nullptr;
    engine::Node* steeringGrid = nullptr;  // the workshop behind the wheel, "steeringMaking/grid"
    engine::Sprite* steeringWheel = nullptr;  // "steeringWheel1"
    std::array<engine::Node*, 7> parts{};
    engine::Node* brokenWheel = nullptr;  // "brokenStairing"
    engine::Node* columnGrid = nullptr;   // the root's "grid"
    engine::Node* upArrow = nullptr;
    engine::Node* downArrow = nullptr;
    engine::Node* tick = nullptr;
    engine::Sprite* flyingWheel = nullptr;  // "selecSteering"
    engine::Node* mapMaking = nullptr;
    engine::Timeline* mapTimeline = nullptr;
    std::array<engine::Node*, 5> mapPieces{};
    engine::Node* repairing = nullptr;
    engine::Timeline* repairTimeline = nullptr;
    std::array<engine::Node*, 2> gears{};
    engine::Node* ropeArea = nullptr;  // "rDum"
    ItemPicker designs;                // "gridSteering/1.png" .. "6.png", three to a page

    // --- Step flags and counters -------------------------------------------------------------
    bool towelEnabled = false, partsEnabled = false, colourEnabled = false, mapEnabled = false,
         repairEnabled = false;
    bool busy = false;         // the towel is held
    bool wheelFlying = false;  // a chosen design flies to the wheel; touches are refused
    std::array<bool, 7> partEnabled{};
    std::array<bool, 5> mapPieceEnabled{};
    std::array<bool, 2> gearEnabled{};
    bool tickEnabled = false;
    bool ropeEnabled = false;
    int index = 0;
    bool rubSoundStarted = false;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    // Set-up.
    void findShipNodes();
    void buildDesigns();
    void setWheelFlying(bool flying);
    void showStepButtons(bool shown);

    // Taps, in the order they are tested.
    bool tapTowelButton(engine::Vec2 p);
    void tapPartsButton(engine::Vec2 p);
    void tapPart(engine::Vec2 p);
    void tapColourButton(engine::Vec2 p);
    bool tapArrow(engine::Vec2 p);
    void tapDesign(engine::Vec2 p);
    void tapTick(engine::Vec2 p);
    void tapMapButton(engine::Vec2 p);
    void tapMapPiece(engine::Vec2 p);
    void tapRepairButton(engine::Vec2 p);
    void tapGear(engine::Vec2 p);
    void tapRope(engine::Vec2 p);

    // The towel (GamePlaySceneTravellingTowel.cpp).
    void rubMirror(engine::Vec2 p);
    bool dustBelow(int opacity) const;
    void mirrorCleaned();
    void releaseTowel();

    // The chains that end the steps (GamePlaySceneTravellingSteps.cpp).
    void partStep();
    void wheelRepaired();
    void designLanded(int number);
    void mapPieceStep();
    void gearStep();
    void engineRepaired();
    void finish();
};
