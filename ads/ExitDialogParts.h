// What the game's exit dialog and the main menu's exit dialog (carried by the cross-promotion
// panel) do alike: build the plain or the rich dialog from its scene file, show a row of the
// exit picture's app icons on the two tiles, and tell which button a touch is on.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

// The app ids of the exit list (ids 1 to 4 at places 0 to 3).
using ExitIds = std::array<std::string, 4>;

// The own app, whose store page the rate-us button opens.
inline constexpr const char* kOwnAppId = "com.pellacorn.Tamberlune";

// The nodes of a built dialog; all owned by the node tree. The rich dialog's extras are null in
// the plain one, and any node the scene file lacks is null too (a content error).
struct ExitDialogNodes {
    engine::Node* root = nullptr;          // "exitMenu.csb" or "exitMenuLand.csb"
    engine::Timeline* timeline = nullptr;  // held at frame 0: the dialog closed, out of reach
    engine::Node* text = nullptr;          // "text", the parent of every button
    engine::Node* yes = nullptr;
    engine::Node* no = nullptr;
    engine::Node* rate = nullptr;     // "rateus"
    engine::Sprite* tile0 = nullptr;  // "exitAd_0"
    engine::Sprite* tile1 = nullptr;  // "exitAd_1"
};

// Adds the plain dialog (yes and no) to `layer` at z-order 0, closed.
ExitDialogNodes addPlainExitDialog(engine::Node* layer);
// Adds the rich dialog (rate-us and two tiles) with the exit picture at `picturePath` on both
// tiles, closed. A path of "NULL", or a picture that cannot be loaded or is smaller than the
// 400 x 400 sheet, gives the plain dialog instead.
ExitDialogNodes addRichExitDialog(engine::Node* layer, const std::string& picturePath);

// 0 or 1 from the game's random generator.
int randomTileRow();
// Shows icon row `row` (0 or 1) of the exit picture on the two tiles; nothing without tiles.
void showTileRow(const ExitDialogNodes& dialog, int row);
// The store page of the app on tile `column` (0 or 1) while icon row `row` is shown: ids 1 and
// 2 on row 0, ids 3 and 4 on row 1. Empty when that id is not a store package name.
std::string tileStoreLink(const ExitIds& ids, int row, int column);

// The four app ids of the exit list stored under "rulesExitMetaResponce".
ExitIds storedExitIds();

enum class ExitButton { None, No, RateUs, Tile0, Tile1, Yes };

// What a press on an exit dialog's button does, for both dialogs: no, rate-us and the tiles call
// `close` with the store page to open (empty: just close); a tile whose app id is no store
// package name does nothing at all; yes ends the process.
void pressExitButton(ExitButton button, const ExitIds& ids, int tileRow,
                     const std::function<void(const std::string& storePage)>& close);
// The button of `dialog` under the touch at `world` (design points), tested in the order no,
// rate-us, the two tiles, yes. None when the dialog is not built.
ExitButton exitButtonAt(const ExitDialogNodes& dialog, engine::Vec2 world);

// Whether the touch at `world` lies in `node`'s bounding box, taken in its parent's space.
// False for a null node or one without a parent.
bool touchHits(engine::Node* node, engine::Vec2 world);
