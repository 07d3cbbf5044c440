// A level's opening story popup can be read: it is fully open for at least 3 s after the
// loading screen has gone, whether that screen leaves at its usual 6.2 s or much later.
#include <algorithm>
#include <cmath>
#include <string>

#include "ads/loadAd.h"
#include "app/LevelRegistry.h"
#include "engine/scene/Sprite.h"
#include "game/FrameTestSupport.h"

namespace {

struct PopupCase {
    int level;
    int loadSeconds;  // the stored "load"; 0 leaves the start value
};

// Whether `node` and every node above it are shown.
bool shown(const engine::Node* node) {
    for (; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// The popup's drawn scale: the panel inside it where its file scales that instead.
float drawnScale(const engine::Node* popup) {
    const engine::Node* panel = popup->childByName("panel");
    const engine::Node* node = panel ? panel : popup;
    engine::AffineTransform t = node->nodeToWorldTransform();
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

}  // namespace

class OpeningStoryPopup : public LevelWorld, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(OpeningStoryPopup, IsFullyOpenForThreeSecondsAfterTheLoadingScreenHasGone) {
    const PopupCase& row = GetParam();
    if (row.loadSeconds)
        store().setInt("load", row.loadSeconds);
    auto* level = start<LevelScene>(findLevel(row.level)->createScene());
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->startPopup, nullptr);

    int frame = 0;
    const int limit = 90 * 30;  // far past the popup and the loading screen
    while (level->loadingBg && frame < limit) {
        frames(1);
        ++frame;
    }
    ASSERT_EQ(level->loadingBg, nullptr) << "the loading screen never left";
    // The fill takes the stored seconds, at most the loading screen's longest fill.
    int fill = row.loadSeconds ? std::min(row.loadSeconds, loadAd::kLongestFillSeconds) : 5;
    EXPECT_NEAR(frame / 30.0, 1.0 + fill + 0.2, 0.1);

    // From here on, the longest stretch with the popup shown at its full size.
    int open = 0, longest = 0;
    for (int i = 0; i < 20 * 30; ++i) {
        frames(1);
        bool full = shown(level->startPopup) && drawnScale(level->startPopup) > 0.99f;
        open = full ? open + 1 : 0;
        longest = std::max(longest, open);
    }
    EXPECT_GE(longest, 3 * 30) << "level " << row.level << ": open for " << longest / 30.0
                               << " s after the loading screen";
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OpeningStoryPopup,
    ::testing::Values(PopupCase{2, 0}, PopupCase{3, 0}, PopupCase{5, 0}, PopupCase{6, 0},
                      PopupCase{9, 0}, PopupCase{9, 12}, PopupCase{5, 12}),
    [](const auto& info) {
        return "level" + std::to_string(info.param.level) +
               (info.param.loadSeconds ? "Load" + std::to_string(info.param.loadSeconds) : "");
    });
