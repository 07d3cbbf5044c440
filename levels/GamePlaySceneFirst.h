// Level 1, the invitation: a fairy brings three machines to the girl's room. The player works
// each machine, brushes the girl's teeth, gives her water, juice and three foods, and takes the
// invitation letter from a fourth fairy, whose wand changes the girl's dress.
//
// Progress is the step flags below: each arms one tap (brushing: the drag) and is set by the
// chain that ends the step before. At most one tap flag is set at a time.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "levels/frame/LevelFrame.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine

class GamePlaySceneFirst : public LevelScene {
public:
    static GamePlaySceneFirst* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneFirst>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneFirst>(); }

    // The frame's set-up with level 1's values.
    virtual bool init(engine::PhysicsWorld* world);
    // The frame's entering with the level's nodes and timelines found and started.
    void onEnter() override;
    // The opening: curtains, the girl's loops, and the first fairy with her machine.
    void onEnterTransitionDidFinish() override;

    // The values level 1 gives the frame.
    static LevelFrameConfig frameValues();

    // A machine: its part node, the part's timeline and its fairy's timeline.
    struct Machine {
        engine::Node* part = nullptr;
        engine::Timeline* timeline = nullptr;
        engine::Timeline* fairyTimeline = nullptr;
        engine::Node* rect = nullptr;
        engine::Node* hand = nullptr;
        std::array<engine::Node*, 6> rings{};
    };
    // One step of a machine, taken by a tap on its "rect" while `flag` is set.
    struct MachineStep {
        bool GamePlaySceneFirst::*flag;
        const char* tapClip;
        const char* comeClip;  // null: no come clip (the apples)
        float waitBeforeVoice;
        const char* voice;
        bool GamePlaySceneFirst::*next;  // null: the machine's own ending follows
    };

    // --- Nodes and timelines of the stage ----------------------------------------------------
    engine::Node* popup1 = nullptr;
    engine::Timeline* popup1Timeline = nullptr;
    engine::Node* popup2 = nullptr;
    engine::Timeline* popup2Timeline = nullptr;
    engine::Node* girl = nullptr;
    engine::Timeline* girlTimeline = nullptr;
    engine::Node* girlRedDress = nullptr;
    engine::Timeline* girlRedDressTimeline = nullptr;
    engine::Node* curtain1 = nullptr;
    engine::Timeline* curtain1Timeline = nullptr;
    engine::Node* curtain2 = nullptr;
    engine::Timeline* curtain2Timeline = nullptr;
    engine::Node* part1 = nullptr;
    engine::Timeline* part1Timeline = nullptr;
    engine::Timeline* fairy1Timeline = nullptr;
    engine::Node* part2 = nullptr;
    engine::Timeline* part2Timeline = nullptr;
    engine::Timeline* fairy2Timeline = nullptr;
    engine::Node* part3 = nullptr;
    engine::Timeline* part3Timeline = nullptr;
    engine::Timeline* fairy3Timeline = nullptr;
    engine::Node* letterFairy = nullptr;
    engine::Timeline* letterFairyTimeline = nullptr;

    Machine machine1, machine2, machine3;
    engine::Node* milkPack = nullptr;
    engine::Node* chair = nullptr;
    engine::Node* chairHand = nullptr;  // "part3" / "handPointing1"
    engine::Node* tube = nullptr;
    engine::Node* brush = nullptr;
    engine::Node* paste2 = nullptr;
    engine::Node* teethRect = nullptr;  // "rect": the teeth, faded by the brushing
    engine::Node* teethParticle = nullptr;
    engine::Node* glass = nullptr;
    engine::Node* glassUpperPart = nullptr;
    std::array<engine::Node*, 3> foods{};
    engine::Node* handPointingBag = nullptr;
    engine::ParticleSystem* shineParticle = nullptr;
    engine::ParticleSystem* dressParticle = nullptr;
    engine::Node* letterBox1 = nullptr;
    engine::Node* letterBox2 = nullptr;
    engine::Node* letterRope = nullptr;
    engine::Node* magicStick = nullptr;
    engine::Node* magicParticle = nullptr;

    // --- Step flags --------------------------------------------------------------------------
    bool part1Ready1 = false, part1Ready2 = false, part1Ready3 = false, part1Ready4 = false,
         part1Ready5 = false;
    bool part2Ready1 = false, part2Ready2 = false, part2Ready3 = false;
    bool tubeReady = false, brushReady = false, brushing = false, brushSoundPlayed = false,
         glassReady = false;
    bool milkReady = false, part3Ready1 = false, part3Ready2 = false, part3Ready3 = false,
         chairReady1 = false, chairReady2 = false;
    bool juiceReady = false, food1Ready = false, food2Ready = false, food3Ready = false,
         letterReady = false;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    using Steps = std::vector<engine::FiniteTimeAction*>;

    // Entering.
    void findStageNodes();
    void findMachine(Machine& machine, engine::Node* part, engine::Timeline* timeline,
                     engine::Timeline* fairyTimeline);
    void startGirlLoop();
    void startOpening();

    // The step tests of a touch, in the level's fixed order.
    void testFirstMachine(engine::Vec2 p);
    void testSecondMachine(engine::Vec2 p);
    void testBathroom(engine::Vec2 p);
    void testThirdMachine(engine::Vec2 p);
    void testBreakfast(engine::Vec2 p);

    // The machines (first and second machines, the third's apples).
    void tapMachine(const Machine& machine, const MachineStep& step, Steps ending,
                    bool liquidWhileComing);
    void tapApples(const Machine& machine, const MachineStep& step);
    void startRings(const Machine& machine);
    void stopRings(const Machine& machine);
    void showShakingHand(engine::Node* hand, float dx, float dy);
    Steps endOfFirstMachine();
    Steps endOfSecondMachine();
    void runLiquidSound(float delay);

    // Tooth brushing and the glass of water.
    void tapTube();
    void pickUpBrush();
    void brushTeeth(engine::Vec2 q);
    void finishBrushing();
    void putBrushDown();
    void tapGlass();

    // The third machine, breakfast and the letter.
    void tapMilk();
    void tapChairFirst();
    void tapChairSecond();
    void tapJuice();
    void tapFood(int index);
    void bringLetterFairy();
    void tapLetter();
    void changeDress();
};
