// What the groom's dressing room and the ring workshop (levels 2 and 3) share: the frame set-up,
// and the panel of six pictures down the left edge that opens over the stage.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "toolkit/ItemPicker.h"
#include "toolkit/LevelFrame.h"

namespace sidePanelLevel {

// The frame values both levels share; each level adds its number, files and button places.
LevelFrameConfig frameValues();

// Six pictures per category, numbered from 0, at the given slots, hit inside their panel node.
ItemPickerConfig pickerConfig(std::vector<engine::Vec2> slots);

// Hides the panel node, lifts it over the stage and puts the picker's pictures in it. A missing
// panel leaves the picker unattached.
void attachToPanel(ItemPicker& picker, engine::Node* panel);

}  // namespace sidePanelLevel
