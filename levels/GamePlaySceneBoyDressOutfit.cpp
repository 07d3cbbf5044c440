// Level 2's second half: the fruit grid (any number of picks, each flown to the groom's hand),
// the coat with its four stones in order, the wedding clothes and the level-complete popup.
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneBoyDress.h"
#include "levels/GamePlaySceneBoyDressAssets.h"
#include "levels/ItemFlight.h"
#include "levels/SidePanelLevel.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::runSequence;
using levelNodes::setShown;
using levelNodes::wait;
namespace assets = level2;

// --- The fruit grid --------------------------------------------------------------------------

bool GamePlaySceneBoyDress::testFruitGrid(engine::Vec2 p) {
    // Whatever the tap hits, the grid button's hint stops.
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(560);
    // Leaves at once after opening the grid, so the tap that opens it is not also tested against
    // the pictures and the cross that have just appeared.
    if (itemButton && itemButton->isVisible() && hitsStage(itemButton, p)) {
        openFruitGrid(0);
        return false;
    }
    // Picking a fruit does not close the grid or clear a flag, so the player can go on picking.
    if (std::optional<PickedItem> item = fruitPicker.itemAt(p))
        pickFruit(*item);
    // Only a cross that is shown closes the grid: before "btn2" opens it, the spot is bare stage.
    if (itemGrid && itemGrid->isVisible() && gridCross &&
        gridCross->boundingBox().containsPoint(
            itemGrid->convertToNodeSpace(convertToWorldSpace(p))))
        closeFruitGrid();
    return true;
}

// Shows the grid and fills it for one category. The category is stored first because gridFun reads
// it from the member, and pickFruit uses it later.
void GamePlaySceneBoyDress::openFruitGrid(int category) {
    itemCategory = category;
    setShown(itemGrid, true);
    gridFun();
    sidePanelLevel::panelTapFeedback(*this, assets::kClick);
    resetEyesPosition();
}

// Builds the picture's path from the cell's number, so number 3 gives itemFolder followed by
// "3.png", and sends it from the tapped cell to the fruit skin.
void GamePlaySceneBoyDress::pickFruit(const PickedItem& item) {
    sidePanelLevel::panelTapFeedback(*this, assets::kClick);
    resetEyesPosition();
    updateTexture(itemCategory, itemFolder + std::to_string(item.number) + ".png", item.sprite,
                  fruitSkin);
    // From the first fruit on, the photo button is there for the rest of the level.
    if (captureButton)
        captureButton->setScale(1.0f);
}

// Ends the fruit step, with or without a pick, and arms the coat button at once, with no wait.
void GamePlaySceneBoyDress::closeFruitGrid() {
    playEffect(assets::kClick);
    fruitGridOpen = false;
    gridFunOut();
    dressReady = true;
    playClip(sceneTimeline, "dressBtn", true);
}

void GamePlaySceneBoyDress::gridFun() {
    sidePanelLevel::showCategory(*this, fruitPicker, itemCategory);
}

void GamePlaySceneBoyDress::gridFunOut() {
    fruitPicker.close();
}

void GamePlaySceneBoyDress::updateTexture(int, const std::string& picture, engine::Node* fromCell,
                                          engine::Sprite* toSkin) {
    // The skin changes only in the callback, when the flight has landed. The path is captured by
    // value because the caller's string is a temporary that is gone by then.
    itemFlight::flyPicture(this, picture, fromCell, toSkin, 0.0f, [this, toSkin, picture] {
        playSuccessCue(true);
        playEffect(assets::kTreatment);
        playEffect(assets::kFruitExpression);
        toSkin->setTexture(picture);
        runAction(call([this] { playEffect(assets::kEatSound); }));
    });
}

// --- The coat and its stones -----------------------------------------------------------------

void GamePlaySceneBoyDress::testDress(engine::Vec2 p) {
    if (dressReady && hitsStage(toolButtons[4], p))
        tapDressButton();
    // The flags are copied after the coat button's test and before the loop, so a tap is judged by
    // the state at this point, whatever tapStone changes while the loop runs.
    const bool stoneFlags[] = {stoneReady1, stoneReady2, stoneReady3, stoneReady4};
    for (int k = 1; k <= 4; ++k) {
        if (stoneFlags[k - 1] && hitsPart(dress, stoneButtons[k - 1], p))
            tapStone(k);
    }
}

// Brings the coat in and opens the first stone a second later; tapStone opens the others one after
// another.
void GamePlaySceneBoyDress::tapDressButton() {
    dressReady = false;
    playEffect(assets::kClick);
    playClip(sceneTimeline, "dressCome", false);
    setShown(toolButtons[4], false);
    runSequence(this, {wait(1.0f), call([this] {
                           playClip(dressTimeline, "btn1", true);
                           stoneReady1 = true;
                       })});
}

// Sets stone k, 1 to 4, and opens the next one 2.5 seconds later. For k = 2 it clears stoneReady2,
// plays "stone2Apply", plays "2.mp3" after a second, then starts "btn3" and sets stoneReady3. The
// fourth stone leads to endLevel.
void GamePlaySceneBoyDress::tapStone(int k) {
    bool* const flags[] = {&stoneReady1, &stoneReady2, &stoneReady3, &stoneReady4};
    playEffect(assets::kClick);
    if (engine::Node* button = stoneButtons[k - 1])
        button->stopAllActions();
    *flags[k - 1] = false;
    playClip(dressTimeline, "stone" + std::to_string(k) + "Apply", false);
    // flags[k] is the next stone's flag, since the array counts from 0. For k = 4 that would lie
    // past its end, so null marks the last stone.
    bool* nextFlag = k < 4 ? flags[k] : nullptr;
    runSequence(this, {
                          wait(1.0f),
                          call([this, k] {
                              playEffect("ring-making/speaking/" + std::to_string(k) + ".mp3");
                              restartExplosion();
                          }),
                          wait(1.5f),
                          call([this, k, nextFlag] {
                              if (!nextFlag) {
                                  endLevel();
                                  return;
                              }
                              playClip(dressTimeline, "btn" + std::to_string(k + 1), true);
                              *nextFlag = true;
                          }),
                      });
}

// Plays out the ending without further taps. Counted from the call, the particles start at 1
// second, the clothes change at 2.5 while the effect is under way, the completion sound comes at 4
// and the popup at 6.5.
void GamePlaySceneBoyDress::endLevel() {
    for (int k = 1; k <= 4; ++k)
        setShown(engine::findChild(dress, std::to_string(k)), true);
    playClip(sceneTimeline, "dressBack", false);
    runSequence(this, {
                          wait(1.0f),
                          call([this] {
                              // Hidden since tapDressButton, the coat button returns once
                              // "dressBack" has had a second to play.
                              setShown(toolButtons[4], true);
                              engine::ParticleSystem* magic =
                                  levelNodes::findParticles(sceneRoot, "magicClothParticle");
                              setShown(magic, true);
                              levelNodes::restartParticles(magic);
                          }),
                          wait(1.5f),
                          call([this] { putOnWeddingClothes(); }),
                          wait(1.5f),
                          call([this] {
                              playEffect(assets::kCompletion);
                              restartExplosion();
                          }),
                          wait(2.5f),
                          call([this] { showLevelComplete(); }),
                      });
}

// Changes the groom's clothes and then shows the four stones on them. The stones are nodes of
// their own below the dress bone, so they have to be shown apart from the clothes pictures.
void GamePlaySceneBoyDress::putOnWeddingClothes() {
    dressBoy(assets::kWeddingClothes);
    for (int k = 1; k <= 4; ++k)
        setShown(engine::findChild(boy, "mainBone/dressBone/stone" + std::to_string(k)), true);
}
