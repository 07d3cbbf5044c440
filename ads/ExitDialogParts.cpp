// Building the exit dialogs, their tile rows, store links and hit tests.
#include "ads/ExitDialogParts.h"

#include "engine/platform/Device.h"

#include <cstdlib>

#include "ads/PromotionExitList.h"
#include "ads/PromotionLinks.h"
#include "app/StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Texture.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"

namespace {

// Loads an exit dialog under a layer, puts the icon sheet on its tiles, and later turns a touch
// into a button and a button into an action. The builders return an ExitDialogNodes that the row
// and hit functions take back, and since its pointers may be null, those functions test them
// before use. No state is kept here between calls, so the caller carries the tile row. The same
// row must go to showTileRow and to pressExitButton, or a tile would open the page of an icon it
// does not show.
const char* const kPlainFile = "exitMenu.csb";
const char* const kRichFile = "exitMenuLand.csb";
// The exit picture: a 400 x 400 sheet of four 200 x 200 icons, two rows of two.
constexpr float kIconSize = 200;
constexpr float kSheetSize = 2 * kIconSize;

// Loads `file` onto `layer` the way both dialogs sit: centred, above the screen, timeline held
// at its first (closed) frame.
ExitDialogNodes loadDialogFile(engine::Node* layer, const char* file) {
    ExitDialogNodes dialog;
    dialog.root = engine::SceneFile::createNode(file);
    dialog.root->setPosition(480, 320);
    dialog.root->setAnchorPoint({0.5f, 0.5f});
    dialog.root->setGlobalZOrder(20);
    layer->addChild(dialog.root, 0);
    dialog.timeline = engine::SceneFile::createTimeline(file);
    dialog.root->runAction(dialog.timeline);
    // Runs after the timeline is attached to the root, and leaves the dialog at frame 0 until a
    // caller moves the timeline on.
    dialog.timeline->gotoFrameAndPause(0);
    dialog.text = engine::findChild(dialog.root, "text");
    dialog.yes = engine::findChild(dialog.text, "yes");
    dialog.no = engine::findChild(dialog.text, "no");
    return dialog;
}

// The exit picture, or null when it cannot serve as the icon sheet. The picture comes from the
// promotion server, so its size is checked before tiles are cut from it, and only the corner
// the tiles are cut from is kept, whatever the picture's size.
engine::Texture* loadExitPicture(const std::string& path) {
    if (path.empty() || path == kNothingDownloaded)
        return nullptr;
    engine::PictureFit sheetCorner;
    sheetCorner.keepWidth = sheetCorner.keepHeight = static_cast<int>(kSheetSize);
    engine::Texture* picture = engine::TextureCache::instance().addImage(path, sheetCorner);
    if (picture && (picture->width() < kSheetSize || picture->height() < kSheetSize)) {
        engine::logFormat("exit picture of %d x %d is too small for its icons; not shown",
                          picture->width(), picture->height());
        return nullptr;
    }
    return picture;
}

}  // namespace

ExitDialogNodes addPlainExitDialog(engine::Node* layer) {
    if (!layer)
        return {};
    return loadDialogFile(layer, kPlainFile);
}

ExitDialogNodes addRichExitDialog(engine::Node* layer, const std::string& picturePath) {
    if (!layer)
        return {};
    // The picture is settled before any node is added, so falling back to the plain dialog leaves
    // no rich nodes behind on the layer.
    engine::Texture* picture = loadExitPicture(picturePath);
    if (!picture)
        return addPlainExitDialog(layer);
    ExitDialogNodes dialog = loadDialogFile(layer, kRichFile);
    dialog.rate = engine::findChild(dialog.text, "rateus");
    dialog.tile0 = engine::findChildAs<engine::Sprite>(dialog.text, "exitAd_0");
    dialog.tile1 = engine::findChildAs<engine::Sprite>(dialog.text, "exitAd_1");
    // Both tiles start on the top left icon. They differ once showTileRow has been called.
    for (engine::Sprite* tile : {dialog.tile0, dialog.tile1}) {
        if (tile) {
            tile->setTexture(picture);
            tile->setTextureRect({0, 0, kIconSize, kIconSize});
        }
    }
    return dialog;
}

int randomTileRow() {
    // lrand48 gives no negative numbers, so the remainder is 0 or 1.
    return static_cast<int>(lrand48() % 2);
}

void showTileRow(const ExitDialogNodes& dialog, int row) {
    // Row 1 gives top = 200, so tile0 shows the square at (0, 200) and tile1 the one at (200,
    // 200). The row must be 0 or 1, as row 2 would start at 400, below the icons.
    float top = kIconSize * static_cast<float>(row);
    if (dialog.tile0)
        dialog.tile0->setTextureRect({0, top, kIconSize, kIconSize});
    if (dialog.tile1)
        dialog.tile1->setTextureRect({kIconSize, top, kIconSize, kIconSize});
}

std::string tileStoreLink(const ExitIds& ids, int row, int column) {
    // Keeps the index inside the four ids: row 1, column 0 gives 2, the third id, and row 1,
    // column 1 gives 3, the last.
    if (row < 0 || row > 1 || column < 0 || column > 1)
        return {};
    return storeLink(ids[static_cast<std::size_t>(2 * row + column)]);
}

ExitIds storedExitIds() {
    // Reads the store and not the Promotion object, so ids saved by an earlier run serve even when
    // this run has had no reply.
    std::string text = engine::KeyValueStore::instance().stringForKey(
        storedKey::rulesExitMetaResponce, kNothingDownloaded);
    return parseExitList(text).ids;
}

ExitButton exitButtonAt(const ExitDialogNodes& dialog, engine::Vec2 world) {
    if (!dialog.text)
        return ExitButton::None;
    // The buttons' boxes are in the space of their parent, text, so one conversion serves all five
    // tests.
    engine::Vec2 p = dialog.text->convertToNodeSpace(world);
    auto hit = [&](engine::Node* button) {
        return button && button->boundingBox().containsPoint(p);
    };
    // The first hit wins where boxes overlap. Yes comes last, so a point shared with another
    // button does not end the process.
    if (hit(dialog.no))
        return ExitButton::No;
    if (hit(dialog.rate))
        return ExitButton::RateUs;
    if (hit(dialog.tile0))
        return ExitButton::Tile0;
    if (hit(dialog.tile1))
        return ExitButton::Tile1;
    if (hit(dialog.yes))
        return ExitButton::Yes;
    return ExitButton::None;
}

bool touchHits(engine::Node* node, engine::Vec2 world) {
    if (!node || !node->parent())
        return false;
    return node->boundingBox().containsPoint(node->parent()->convertToNodeSpace(world));
}

void pressExitButton(ExitButton button, const ExitIds& ids, int tileRow,
                     const std::function<void(const std::string& storePage)>& close) {
    // The close function must be set for no, rate-us and the tiles, since calling an empty
    // std::function throws.
    switch (button) {
        case ExitButton::No:
            close({});
            break;
        case ExitButton::RateUs:
            close(storeLink(kOwnAppId));
            break;
        case ExitButton::Tile0:
        case ExitButton::Tile1: {
            std::string page = tileStoreLink(ids, tileRow, button == ExitButton::Tile0 ? 0 : 1);
            // An empty page would tell close to shut the dialog, so the call is skipped and the
            // dialog stays open.
            if (!page.empty())
                close(page);
            break;
        }
        case ExitButton::Yes:
            // Every store write is durable when it returns, so nothing is left to save.
            engine::Device::instance().endProcess(0);
            break;
        case ExitButton::None:
            break;
    }
}
