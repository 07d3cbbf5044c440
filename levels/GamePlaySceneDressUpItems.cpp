// Level 7: choosing an item from the column, its flight to the character, the swapped bone
// displays on arrival, and the bride's selfie after each of her items.
#include <optional>
#include <string>

#include "engine/action/Composite.h"
#include "engine/action/Interval.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/Timeline.h"
#include "levels/GamePlaySceneDressUp.h"
#include "levels/GamePlaySceneDressUpItems.h"
#include "toolkit/LevelNodes.h"

using levelNodes::call;
using levelNodes::playClip;
using levelNodes::wait;

namespace {

// Choosing and landing are the two halves of one move: a touch is resolved to a table row and
// picture number, one sprite flies, and its arrival swaps the bone pictures. The row indexes both
// the item table and `flyers`, so the two must keep the same order. `busy` is raised at the choice
// and lowered at the landing.
constexpr float kFlightTime = 0.5f;
constexpr engine::Vec2 kFlyerHome{893, 320};
// Panel frame held while an item flies; girl frames of the selfie.
constexpr int kPanelResting = 80;
constexpr int kSelfieStart = 290;
constexpr int kGirlResting = 170;

// The folder must end in a slash, as nothing is put between the parts: "dressUp/girl/crown/" and 3
// give "dressUp/girl/crown/3.png".
std::string picture(const char* folder, int number) {
    return std::string(folder) + std::to_string(number) + ".png";
}

}  // namespace

void GamePlaySceneDressUp::tryItem(engine::Vec2 p) {
    if (std::optional<PickedItem> item = itemPicker.itemAt(p))
        chooseItem(item->category, item->number);
}

void GamePlaySceneDressUp::chooseItem(int row, int number) {
    const DressItem& item = kDressItems[static_cast<std::size_t>(row)];
    playEffect("sounds/dress-up/selection.mp3");
    item.character == Boy ? gridFunOut() : GridFunOut1();

    // Stays set until landItem clears it: 0.5 s later with a flyer, within this same call without
    // one.
    busy = true;
    engine::Sprite* flyer = flyers[static_cast<std::size_t>(row)];
    if (flyer) {
        flyer->setTexture(picture(item.flyerFolder, number));
        flyer->setVisible(true);
    }
    // The panel is held on this frame until landItem starts its "animation2" loop again.
    if (engine::Timeline* panel = panelTimelines[item.character])
        panel->gotoFrameAndPause(kPanelResting);

    if (flyer) {
        flyer->runAction(engine::Sequence::create({
            engine::MoveTo::create(kFlightTime, item.target),
            call([this, row, number] { landItem(row, number); }),
        }));
    } else {
        // Without a flyer the landing still has to happen, or `busy` would stay set and the
        // pictures would not change.
        landItem(row, number);
    }
    // Started at the choice, not the landing: the selfie's first wait of 0.5 s equals kFlightTime,
    // so the pose begins about when the item arrives. Change the two together.
    if (item.character == Girl)
        startSelfie();
}

void GamePlaySceneDressUp::landItem(int row, int number) {
    const DressItem& item = kDressItems[static_cast<std::size_t>(row)];
    busy = false;
    restartExplosion();
    playEffect(item.voice);
    // Only the first swapCount entries are filled in. The rose row has one, and its other four
    // hold null folders that must not reach picture().
    for (int i = 0; i < item.swapCount; ++i) {
        const DressSwap& swap = item.swaps[static_cast<std::size_t>(i)];
        engine::Sprite* display = displays[swap.display];
        if (!display)
            continue;
        // An entry without madeVisible changes the picture only: a coat shows the Coat display but
        // leaves the four sleeves as visible or hidden as they were.
        display->setTexture(picture(swap.folder, number));
        if (swap.madeVisible)
            display->setVisible(true);
    }
    playClip(panelTimelines[item.character], "animation2", true);
    if (engine::Sprite* flyer = flyers[static_cast<std::size_t>(row)]) {
        // Hidden and put back at the start, since the next flight sets out from wherever the
        // sprite stands.
        flyer->setVisible(false);
        flyer->setPosition(kFlyerHome);
    }
}

// Counted from the choice, the pose starts at 0.5 s and breathing returns at 0.5 + 3.34 = 3.84 s.
void GamePlaySceneDressUp::startSelfie() {
    // Each of her items starts its own reaction; an earlier one still running goes on too.
    levelNodes::runSequence(girl, {
                                      wait(0.5f),
                                      call([this] {
                                          if (girlTimeline)
                                              girlTimeline->gotoFrameAndPause(kSelfieStart);
                                          playClip(girlTimeline, "selfie", false);
                                      }),
                                      wait(3.34f),
                                      call([this] {
                                          if (girlTimeline)
                                              girlTimeline->gotoFrameAndPause(kGirlResting);
                                          playClip(girlTimeline, "breath", true);
                                      }),
                                  });
}
