// Every screen's busiest frame drawn by the engine's pixman canvas reads the same as drawn by SDL's
// software renderer: the same colour everywhere but along edges, where the two round which pixel
// centres a scaled or turned edge takes differently.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "bench/ScreenFrames.h"
#include "engine/core/Director.h"

namespace {

// Colour rounding: SDL scales by (c * a) / 255 truncating at every step, pixman rounds.
constexpr int kColourTolerance = 4;
// Off the edges the pictures agree within the colour tolerance but for a few stray pixels where
// two shifted edges of translucent pictures meet (up to 7 in these frames).
constexpr std::size_t kStrayPixels = 60;

struct Case {
    std::string name;
    std::string script;  // empty: the demo's 200-sprite scene
    std::string screen;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const screens::ScreenScript& s : screens::screenScripts())
        all.push_back({s.name, s.script, s.screen});
    all.push_back({"200-sprite scene", "", ""});
    return all;
}

class ScreenPictures : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { engine::Director::instance().reset(); }
};

TEST_P(ScreenPictures, PixmanDrawsWhatSdlDraws) {
    const Case& c = GetParam();
    screens::RecordedFrame frame;
    if (c.script.empty()) {
        screens::recordDemoCrowd(frame);
    } else {
        std::string error;
        ASSERT_TRUE(screens::recordBusiestFrame(std::string(PLAYTHROUGH_DIR) + "/" + c.script,
                                                c.screen, GAME_TEST_ASSETS_DIR, frame, error))
            << error;
    }
    ASSERT_GT(frame.quads(), 0u);

    screens::SdlSoftwareDrawer sdl;
    ASSERT_TRUE(sdl.ready());
    screens::PixmanDrawer pixman;
    std::vector<std::uint8_t> bySdl, byPixman;
    sdl.draw(frame);
    sdl.read(bySdl);
    pixman.draw(frame);
    pixman.read(byPixman);

    screens::FrameDifference d = screens::compareFrames(bySdl, byPixman, kColourTolerance);
    EXPECT_LE(d.unexplained, kStrayPixels)
        << c.name << ": " << d.pixels << " pixels differ (largest by " << d.largest << "), "
        << d.unexplained << " of them not along an edge, in a frame of " << frame.quads()
        << " quads";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenPictures, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

}  // namespace
