// Level 8, the wedding: the player decorates the hall (vase, balloons, rose petals), watches the
// ceremony, tunes the guitar girl's three strings, puts the rings on the couple's hands, pulls
// the party cracker, focuses the camera and takes the picture; the couple kiss and the
// level-complete popup opens.
//
// Progress is the step flags below, each arming one tap or drag, set by the chain that ends the
// step before. `index` counts the strings (0 to 2) and later the rings (0 and 1).
#pragma once

#include <array>

#include "levels/frame/LevelFrame.h"

namespace engine {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace engine

class GamePlaySceneWedding : public LevelScene {
public:
    static GamePlaySceneWedding* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneWedding>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneWedding>(); }

    // The frame's set-up with level 8's values, then the hall's nodes and timelines.
    virtual bool init(engine::PhysicsWorld* world);
    void onEnter() override;
    // The decoration buttons come in and the vase button blinks.
    void onEnterTransitionDidFinish() override;

    static LevelFrameConfig frameValues();

    // Moves the cracker must count before it pops: more than this many.
    static constexpr int kCrackerMoves = 259;

    // --- Nodes and timelines of the hall -----------------------------------------------------
    std::array<engine::Node*, 3>
        decorationButtons{};  // "btn0" vase, "btn1" balloons, "btn2" petals
    engine::Node* vase = nullptr;
    std::array<engine::Node*, 2> vasePlaces{};  // "vase0", "vase1"
    engine::Node* balloons = nullptr;           // "baloons"
    engine::Node* pointer = nullptr;
    engine::Node* petals = nullptr;  // "pettles"
    engine::Timeline* curtainTimeline = nullptr;
    engine::Node* couple0 = nullptr;
    engine::Node* couple1 = nullptr;
    engine::Timeline* coupleTimeline = nullptr;  // couple1's
    engine::Node* guitar = nullptr;
    engine::Timeline* guitarTimeline = nullptr;
    std::array<engine::Node*, 3> strings{};
    engine::Node* guitarGirl = nullptr;
    engine::Timeline* guitarGirlTimeline = nullptr;
    engine::Node* ringExchange = nullptr;
    engine::Timeline* ringTimeline = nullptr;
    std::array<engine::Node*, 2> rings{};
    engine::Node* crackerArea = nullptr;  // "dummy"
    engine::Node* partyCracker = nullptr;
    engine::ParticleSystem* crackerParticle = nullptr;  // "Particle00"
    engine::Node* camera = nullptr;
    engine::Timeline* cameraTimeline = nullptr;
    engine::Node* focusButton = nullptr;                // the camera's "d0"
    engine::Node* shutterButton = nullptr;              // the camera's "d1"
    std::array<engine::Timeline*, 4> popupTimelines{};  // "popup1" to "popup4"
    engine::ParticleSystem* roseFalling = nullptr;
    // The bride's pupil; the groom's is the frame's eyeLens.
    engine::Node* brideEyeLens = nullptr;
    engine::Vec2 brideEyeRest;

    // --- Step flags and counters -------------------------------------------------------------
    bool vaseEnabled = false, balloonsEnabled = false, petalsEnabled = false;
    std::array<bool, 3> stringEnabled{};
    std::array<bool, 2> ringEnabled{};
    bool crackerEnabled = false, focusEnabled = false, shutterEnabled = false;
    bool busy = false;  // the vase, the balloons or the cracker is held
    int index = 0;
    int crackerCount = 0;
    bool crackerSoundStarted = false;

protected:
    bool levelTouchBegan(engine::Vec2 p) override;
    void levelTouchMoved(engine::Vec2 p) override;
    void levelTouchEnded(engine::Vec2 p) override;

private:
    // Set-up.
    void findHallNodes();
    void startHallTimelines();

    // Taps, in the order they are tested.
    bool tapVaseButton(engine::Vec2 p);
    bool tapBalloonsButton(engine::Vec2 p);
    void tapPetalsButton(engine::Vec2 p);
    void tapString(engine::Vec2 p);
    void tapRing(engine::Vec2 p);
    bool tapCrackerArea(engine::Vec2 p);
    void tapFocus(engine::Vec2 p);
    void tapShutter(engine::Vec2 p);

    // Drags and their releases.
    void dragVase(engine::Vec2 p);
    void dragBalloons(engine::Vec2 p);
    void dragCracker(engine::Vec2 p);
    void releaseVase();
    void releaseBalloons();
    void releaseCracker();

    // The chains that end the steps (GamePlaySceneWeddingCeremony.cpp).
    void startCeremony();
    void stringStep();
    void bringRingExchange();
    void ringStep();
    void crackerPopped();
    void kiss();
    void finish();
};
