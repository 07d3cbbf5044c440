// The frame values and the left-edge picture panel shared by levels 2 and 3.
#include "levels/SidePanelLevel.h"

#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

namespace sidePanelLevel {

// Gathers the set-up and panel steps of two levels in free functions that keep no state: what they
// change lives in the scene, picker or panel passed in. The order matters for the panel: a picker
// must be built from pickerConfig() before attachToPanel() moves its pictures, and showCategory()
// then opens one category there.
LevelFrameConfig frameValues(int levelNumber, const char* sceneFile, const char* clickSound,
                             const char* popupFile, float buttonsX) {
    LevelFrameConfig values;
    values.levelNumber = levelNumber;
    values.nextLevel = levelNumber + 1;
    values.sceneFile = sceneFile;
    values.clickSound = clickSound;
    values.homePosition = {buttonsX, 540};
    values.nextPosition = {buttonsX, 480};
    values.soundButtonPosition = {buttonsX, 420};
    values.popupFile = popupFile;
    values.sparkleFile = "tinyExp.plist";
    values.nextPlaysClick = true;
    values.buttonZ = 2;
    values.placeButtonsAtSetUp = true;
    values.sceneRootZ = 1;
    values.popupNode = "popup1";
    values.physics = LevelPhysics::OwnEdgeBox;
    values.voiceLoop = LevelVoiceLoop::Expressions;
    values.capture = LevelPhotoCapture::Full;
    values.buttonsGated = true;
    return values;
}

void finishSetUp(LevelScene& scene) {
    scene.loadInterAd(&scene, nullptr);
    scene.addBlackMask();
    scene.addExitDialog();
}

void enterStage(LevelScene& scene) {
    scene.addFrameParticles();
    // The sparkle is looked up only after addFrameParticles(), and may still be missing.
    if (scene.touchSparkle)
        scene.reorderChild(scene.touchSparkle, 5);
    scene.addStage();
    scene.attachStoryPopup();
}

void showCategory(LevelScene& scene, ItemPicker& picker, int category) {
    picker.hideItems();
    picker.open(category);
    // The effects are stopped once for each picture shown, as the panel fills.
    for (int i = 0; i < 6; ++i)
        scene.stopAllEffect();
}

void panelTapFeedback(LevelScene& scene, const char* clickSound) {
    scene.playEffect(clickSound);
    if (scene.touchSparkle)
        scene.touchSparkle->stopSystem();
}

// With six slots, six pictures fill exactly one page: (6 + 6 - 1) / 6 = 1.
ItemPickerConfig pickerConfig(std::vector<engine::Vec2> slots) {
    ItemPickerConfig config;
    config.itemCount = 6;
    config.firstNumber = 0;
    config.slots = std::move(slots);
    config.hitTest = ItemPickerConfig::HitTest::ChildRect;
    return config;
}

void attachToPanel(ItemPicker& picker, engine::Node* panel) {
    if (!panel)
        return;
    panel->setVisible(false);
    panel->setLocalZOrder(2);
    // The panel serves as the picker's grid, so open() shows it and close() hides it. With no
    // arrows given, turnPage() returns false for every point.
    picker.setFrame(panel, nullptr, nullptr);
    picker.attach(panel, 3);
}

}  // namespace sidePanelLevel
