// What the groom's dressing room and the ring workshop (levels 2 and 3) share: the frame set-up,
// and the panel of six pictures down the left edge that opens over the stage.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

namespace sidePanelLevel {

// The frame values both levels share, for level `levelNumber` (leading on to the next one) with
// its scene, click and popup files; home, next and sound stand in one column at `buttonsX`, from
// the top down. Each level adds its photo button and eyes.
LevelFrameConfig frameValues(int levelNumber, const char* sceneFile, const char* clickSound,
                             const char* popupFile, float buttonsX);

// The end of set-up: the loading picture of the advert, the black mask and the exit dialog.
void finishSetUp(LevelScene& scene);

// The head of entering: the frame's particles (the touch sparkle lifted over the stage), the
// stage and the story popup.
void enterStage(LevelScene& scene);

// Shows the six pictures of `category` alone in the panel.
void showCategory(LevelScene& scene, ItemPicker& picker, int category);

// A tap on the panel: the click, and the touch sparkle stops.
void panelTapFeedback(LevelScene& scene, const char* clickSound);

// Six pictures per category, numbered from 0, at the given slots, hit inside their panel node.
ItemPickerConfig pickerConfig(std::vector<engine::Vec2> slots);

// Hides the panel node, lifts it over the stage and puts the picker's pictures in it. A missing
// panel leaves the picker unattached.
void attachToPanel(ItemPicker& picker, engine::Node* panel);

}  // namespace sidePanelLevel
