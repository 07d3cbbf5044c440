// Level 3's decoration panel: three category buttons (ring design, box bottom, tag) open six
// pictures each; a picked picture flies onto its target and stays there until the next pick.
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Interval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneRing.h"
#include "levels/GamePlaySceneRingAssets.h"
#include "levels/ItemFlight.h"
#include "levels/SidePanelLevel.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::setShown;
namespace assets = level3;

// Turns a tap in the decoration step into a new picture on one of the targets. A hit on a category
// button stores gridCategory and opens the grid; a later tap on a picture uses that same
// gridCategory to find the folder and the target, so a category has to be chosen before a picture
// is applied. The target changes when the flight ends, not at the tap.
bool GamePlaySceneRing::decorate(engine::Vec2 p) {
    if (sceneTimeline)
        sceneTimeline->gotoFrameAndPause(520);
    // A button hit ends the handler with false; a picked picture or a tap on nothing ends it with
    // true.
    for (std::size_t k = 0; k < gridButtons.size(); ++k) {
        engine::Node* button = gridButtons[k];
        if (button && button->isVisible() &&
            levelNodes::rectContains(getChildRect(gridButtonsNode, button), p)) {
            chooseCategory(static_cast<int>(k));
            return false;
        }
    }
    if (std::optional<PickedItem> item = decorationPicker.itemAt(p))
        applyDecoration(*item);
    return true;
}

void GamePlaySceneRing::chooseCategory(int category) {
    // Stored first because gridFun() reads it to know which pictures to show.
    gridCategory = category;
    setShown(gridNode, true);
    gridFun();
    sidePanelLevel::panelTapFeedback(*this, assets::kClick);
    resetEyesPosition();
}

void GamePlaySceneRing::applyDecoration(const PickedItem& item) {
    sidePanelLevel::panelTapFeedback(*this, assets::kClick);
    resetEyesPosition();
    std::size_t c = static_cast<std::size_t>(gridCategory);
    // Item number 3 gives the category's folder followed by "3.png".
    updateTexture(gridCategory, itemFolders[c] + std::to_string(item.number) + ".png", item.sprite,
                  decorTargets[c]);
    if (captureButton)
        captureButton->setScale(1.0f);
    gridFunOut();
}

void GamePlaySceneRing::gridFun() {
    sidePanelLevel::showCategory(*this, decorationPicker, gridCategory);
}

void GamePlaySceneRing::gridFunOut() {
    decorationPicker.close();
}

void GamePlaySceneRing::updateTexture(int category, const std::string& picture, engine::Node* item,
                                      engine::Sprite* target) {
    itemFlight::flyPicture(this, picture, item, target, 0.75f, [this, target, picture, category] {
        playSuccessCue(true);
        playEffect(assets::kTreatment);
        target->setTexture(picture);
        target->setVisible(true);
        // Categories count from 0 and the voice files from 1, so category 0 plays 1.mp3.
        playEffect("ring-making/speaking/" + std::to_string(category + 1) + ".mp3");
    });
}
