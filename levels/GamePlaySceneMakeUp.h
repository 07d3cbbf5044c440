// Level 6, make-up: the bride between two curtains; four category buttons (lipstick, lenses,
// eyelashes, blush) open a paged column of six items, and a chosen item flies to her face and
// takes the matching part of her skeleton. No end: next leads on to the dress-up.
#pragma once

#include <array>

#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

class GamePlaySceneMakeUp : public LevelScene {
public:
    static GamePlaySceneMakeUp* create(engine::PhysicsWorld* world) {
        return createScreen<GamePlaySceneMakeUp>(world);
    }
    static engine::Scene* createScene() { return levelSceneWithWorld<GamePlaySceneMakeUp>(); }

    bool init(engine::PhysicsWorld* world);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    enum Category { Lipstick = 0, Lenses = 1, Eyelashes = 2, Blush = 3 };

    // Opens the column on the category's current page, or closes it.
    void gridFun();
    void gridFunOut();

    // --- Level members ----------------------------------------------------------------------
    engine::Node* girlNode = nullptr;
    engine::Timeline* girlTimeline = nullptr;
    std::array<engine::Sprite*, 4>
        faceParts{};  // per category: "lip1", "lenz", "eyelash", "blushOn"
    std::array<engine::Timeline*, 2> curtainTimelines{};
    std::array<engine::Node*, 2> curtains{};
    engine::Node* girlBtns = nullptr;
    std::array<engine::Node*, 4> categoryButtons{};
    engine::Timeline* buttonsTimeline = nullptr;
    engine::Timeline* buttonsTimeline2 = nullptr;  // plays the buttons' clips
    engine::Node* itemsGrid = nullptr;
    engine::Node* upArrow = nullptr;
    engine::Node* downArrow = nullptr;
    ItemPicker itemPicker;
    std::array<engine::Sprite*, 4> flyers{};

    int category = Lipstick;
    std::array<bool, 4> categoryReady{};
    bool itemFlying = false;
    bool captureReady = false;

protected:
    // Categories, page arrows (not claimed) and items, in that order.
    bool levelTouchBegan(engine::Vec2 p) override;
    void photoButtonTapped() override;

private:
    // Set-up, in the order it runs.
    void findGirl();
    void findFlyersAndCurtains();
    void findButtons();
    void buildItemPictures();
    // After the transition.
    void startIntro();
    void startExpressionCycle();

    // Touch steps.
    void tryCategory(engine::Vec2 p);
    bool tryPaging(engine::Vec2 p);
    void tryItem(engine::Vec2 p);
    void chooseItem(int category, int number);
    void landItem(int category, int number);
};
