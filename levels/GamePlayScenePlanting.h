// Level 9, planting: a dog digs two holes and a digger two more, the player drops four seed bags
// into them, the girl waters the four places until the flowers grow, the fertilizer and a second
// watering grow a big sunflower, four germs are tapped away on its close-up, and the flower gets
// a pot, a ribbon and a tag; then the level-complete popup opens.
//
// Progress is the step flags below, each arming one tap or drag, set by the chain that ends the
// step before. `index` is the current hole, seed bag, growing place or germ (0 to 3).
#pragma once

#include <array>

#include "levels/frame/LevelFrame.h"

namespace engine {
class Node;
class Timeline;
}  // namespace engine

class GamePlayScenePlanting : public LevelScene {
public:
    static GamePlayScenePlanting* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlayScenePlanting>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlayScenePlanting>(); }

    // The frame's set-up with level 9's values, then the garden's nodes and timelines.
    virtual bool init(engine::PhysicsWorld* world);
    void onEnter() override;
    // The story popup, then the dog's first hole.
    void onEnterTransitionDidFinish() override;

    static LevelFrameConfig frameValues();

    // --- Nodes and timelines of the garden ---------------------------------------------------
    engine::Node* dog = nullptr;
    engine::Timeline* dogTimeline = nullptr;
    engine::Node* girl = nullptr;   // shown at the end; her box starts the first watering
    engine::Node* girl2 = nullptr;  // the watering girl
    engine::Timeline* girl2Timeline = nullptr;
    engine::Node* digger = nullptr;
    std::array<engine::Node*, 4> seedBags{};  // "seddBag0".."3"; bag 2 is also the fertilizer
    std::array<engine::Node*, 4> holes{};     // "d0".."d3"
    std::array<engine::Timeline*, 4> growingTimelines{};
    std::array<engine::Node*, 4> growingPlaces{};
    engine::Node* sunFlower = nullptr;
    engine::Timeline* sunFlowerTimeline = nullptr;
    engine::Node* flowerTreatment = nullptr;
    engine::Timeline* treatmentTimeline = nullptr;
    std::array<engine::Node*, 4> germs{};  // "g0".."g3"
    std::array<engine::Timeline*, 4> germTimelines{};
    std::array<engine::Node*, 3> decorationButtons{};  // "btn0".."btn2"
    std::array<engine::Node*, 3> decorationItems{};    // their "item0".."item2"
    engine::Node* ribbon = nullptr;
    engine::Node* tag = nullptr;
    engine::Node* flowerTarget = nullptr;  // "pDum"
    engine::Node* wornRibbon = nullptr;    // "plant/ribbon1"
    engine::Node* wornTag = nullptr;       // "plant/tag1"
    engine::Node* finalPlant = nullptr;    // "plant22"

    // --- Step flags and counters -------------------------------------------------------------
    int index = 0;
    bool busy = false;  // a seed bag, the ribbon or the tag is held
    std::array<bool, 2> dogEnabled{};
    std::array<bool, 2> diggerEnabled{};
    std::array<bool, 4> seedEnabled{};
    bool wateringEnabled = false;
    std::array<bool, 3> girlWateringEnabled{};  // places 1 to 3
    bool fertilizerEnabled = false;
    bool waterAgainEnabled = false;
    std::array<bool, 4> germEnabled{};
    bool decorationEnabled = false;  // "btn0": the flower's pot
    bool ribbonEnabled = false;
    bool tagEnabled = false;

    // Whether girl watering is armed for `place`; places outside 1 to 3 never are.
    bool girlWateringArmed(int place) const;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    // Set-up.
    void findGardenNodes();
    void startGardenTimelines();
    void startDogIdleLoop();
    // While something is held, new touches are not claimed.
    void setBusy(bool held);

    // Taps, in the order they are tested.
    void tapDog(engine::Vec2 p);
    void tapDigger(engine::Vec2 p);
    bool tapSeedBag(engine::Vec2 p);
    void tapFirstWatering(engine::Vec2 p);
    void tapGirlWatering(engine::Vec2 p);
    void tapFertilizer(engine::Vec2 p);
    void tapWaterAgain(engine::Vec2 p);
    void tapGerm(engine::Vec2 p);
    void tapShowFlower(engine::Vec2 p);
    bool tapRibbonButton(engine::Vec2 p);
    bool tapTagButton(engine::Vec2 p);

    // The chains that end the steps (GamePlayScenePlantingSteps.cpp).
    void digStep();
    void diggerStep();
    void dragSeedBag(engine::Vec2 p);
    void releaseSeedBag();
    void bagPoured();
    void waterPlace(int place);
    void startGerm(int germ);
    void germStep();
    void dragRibbon(engine::Vec2 p);
    void releaseRibbon();
    void dragTag(engine::Vec2 p);
    void releaseTag();
    void finish();
};
