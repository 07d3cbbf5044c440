// What the make-up and the dress-up rooms (levels 6 and 7) share: the frame set-up and the
// endless cycle of expression voices that runs under the play.
#pragma once

#include <span>
#include <tuple>

#include "levels/frame/ItemPicker.h"
#include "levels/frame/LevelFrame.h"

namespace dressingRoomLevel {

// The click both rooms play on their buttons.
inline constexpr const char* kClick = "sounds/selection.mp3";

// The frame values both rooms share; each adds its number, scene file and button places.
LevelFrameConfig frameValues();

// The frame's set-up with `values`, then the rooms' background music. False when the frame
// cannot be set up.
bool setUp(LevelScene& scene, const LevelFrameConfig& values, engine::PhysicsWorld* world);

// The head of entering a room: the stage (and the story popup when the room has one), the column
// hidden, the greeting, the voice loop, the column's pictures on the layer and the frame buttons.
void enterRoom(LevelScene& scene, ItemPicker& picker, bool withStoryPopup);

// The paged column: finds its frame ("itemsGrid", "up", "down") under the stage root, builds the
// picker's pictures from `config` and hands it the frame. Returns the grid and the two arrows,
// any of which may be missing (null).
std::tuple<engine::Node*, engine::Node*, engine::Node*> buildColumn(ItemPicker& picker,
                                                                    engine::Node* sceneRoot,
                                                                    const ItemPickerConfig& config);

// One voice of the expression cycle ("sounds/expressions/<number>.mp3") and its pause, in seconds.
struct ExpressionVoice {
    int number;
    float pause;
};

// Whether each voice's pause comes before or after it.
enum class PauseComes { BeforeVoice, AfterVoice };

// Runs the voices in order on the scene, over and over until the scene stops its actions.
void startExpressionCycle(LevelScene& scene, std::span<const ExpressionVoice> voices,
                          PauseComes pauseComes);

}  // namespace dressingRoomLevel
