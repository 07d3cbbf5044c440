// Level 7, dress-up: two switches choose the groom or the bride, each brings a panel of three
// category buttons, a category opens the paged item column, and a chosen item flies to the
// character and swaps the pictures of its bones. No end: next leads on to the wedding.
#pragma once

#include <array>

#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

class GamePlaySceneDressUp : public LevelScene {
public:
    static GamePlaySceneDressUp* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneDressUp>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneDressUp>(); }

    bool init(engine::PhysicsWorld* world);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    // The characters and their panels.
    enum Character { Boy = 0, Girl = 1 };
    // The bone displays an item swaps.
    enum Display {
        Coat,
        RightShoulderSleeve,
        LeftShoulderSleeve,
        RightArmSleeve,
        LeftArmSleeve,
        Rose,
        LeftShoe,
        RightShoe,
        UpperDress,
        LowerDress,
        EarRings,
        Crown,
        DisplayCount
    };

    // Opens the column for the open category of the boy (gridFun) or the girl (gridFun1).
    void gridFun();
    void gridFun1();
    // Close the column after a boy's (gridFunOut) or a girl's (GridFunOut1) item was chosen.
    void gridFunOut();
    void GridFunOut1();

    // --- Level members ----------------------------------------------------------------------
    engine::Node* girl = nullptr;
    engine::Node* boy = nullptr;
    engine::Timeline* girlTimeline = nullptr;
    engine::Timeline* boyTimeline = nullptr;
    std::array<engine::Node*, 2> switchButtons{};  // "btn0" boy, "btn1" girl
    std::array<engine::Node*, 2> panels{};         // "boyBtns", "girlBtns"
    std::array<engine::Timeline*, 2> panelTimelines{};
    std::array<std::array<engine::Node*, 3>, 2> categoryButtons{};  // [character][j]
    std::array<engine::Sprite*, DisplayCount> displays{};
    std::array<engine::Sprite*, 6> flyers{};  // in the order of the item table
    engine::Node* itemsGrid = nullptr;
    engine::Node* upArrow = nullptr;
    engine::Node* downArrow = nullptr;
    ItemPicker itemPicker;

    int chosenCharacter = Boy;
    int openCategory = 0;  // 0..2 on the chosen character's panel
    std::array<bool, 2> switchEnabled{};
    std::array<std::array<bool, 3>, 2> categoryEnabled{};
    bool busy = false;
    bool captureReady = false;  // never set: this level takes no photo
    bool columnOpen = false;

protected:
    // Switches, categories, page arrows (not claimed) and items, in that order.
    bool levelTouchBegan(engine::Vec2 p) override;
    void photoButtonTapped() override;

private:
    // Set-up, in the order it runs.
    void findCharacters();
    void findDisplays();
    void findFlyersAndPanels();
    void findSwitches();
    void buildItemPictures();
    // Entering.
    void startSpeakingLoop();
    // After the transition.
    void startGirlIntro();
    void startBoyIntro();
    void startExpressionCycle();

    // Touch steps, in the order they are tested.
    bool trySwitch(engine::Vec2 p);
    bool tryCategory(engine::Vec2 p);
    bool tryPaging(engine::Vec2 p);
    void tryItem(engine::Vec2 p);

    // Switching.
    void chooseCharacter(int character);
    void bringPanelIn(int character, float delay);
    // Stops the walks of an earlier switch, wherever they are.
    void stopWalks();
    // Sets both switch flags unless a column is open; answers whether it did.
    bool enableSwitches();
    // The same, with the pulse started again.
    void rearmSwitches();
    void startSwitchPulse(float firstScaleTime);
    void stopSwitchPulse();
    // The column.
    void openColumnFor(int character);
    void closeColumnFor(int character);
    // Choosing an item (GamePlaySceneDressUpItems.cpp).
    void chooseItem(int tableRow, int number);
    void landItem(int tableRow, int number);
    void startSelfie();
};
