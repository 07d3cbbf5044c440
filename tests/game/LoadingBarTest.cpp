// The loading screen's bar as the player sees it: drawn offscreen, it shows green along the strip
// up to its percentage, filling from the left over "load" seconds after its first second.
#include <cstdint>
#include <memory>
#include <vector>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/ShellTestFixture.h"

namespace {

class LoadingScreen : public loadAd {
public:
    static LoadingScreen* create() { return createScreen<LoadingScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<LoadingScreen>(); }
    bool init() override {
        if (!loadAd::init())
            return false;
        loadInterAd(this, nullptr);
        return true;
    }
};

struct Pixel {
    int r = -1, g = -1, b = -1;
};

}  // namespace

class LoadingBar : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        renderer_ = engine::Renderer::createOffscreen({960, 640});
        ASSERT_NE(renderer_, nullptr);
        runFirstScene(LoadingScreen::createScene());
        screen_ = static_cast<LoadingScreen*>(
            engine::Director::instance().runningScene()->children().front());
    }
    void TearDown() override {
        renderer_.reset();
        GameWorld::TearDown();
    }

    // The drawn colour at `fraction` of the way along the strip, on its middle line.
    Pixel alongStrip(float fraction) {
        engine::Rect strip = screen_->loadingStrip->boundingBox();
        engine::Director& director = engine::Director::instance();
        renderer_->renderNow(director);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer_->readPixels(rgba, w, h));
        int x = static_cast<int>(strip.minX() + strip.size.width * fraction);
        int y = h - 1 - static_cast<int>(strip.midY());
        if (rgba.empty() || x < 0 || y < 0 || x >= w || y >= h)
            return {};
        const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return {px[0], px[1], px[2]};
    }
    // The stand-in bar is green; the strip under it is near black.
    static bool green(Pixel p) { return p.g > 150 && p.g > p.r + 40 && p.g > p.b + 40; }
    static bool dark(Pixel p) { return p.r >= 0 && p.r < 60 && p.g < 60 && p.b < 80; }

    std::unique_ptr<engine::Renderer> renderer_;
    LoadingScreen* screen_ = nullptr;
};

TEST_F(LoadingBar, LiesOverTheStripAndFillsItFromTheLeftOverTheLoadSeconds) {
    ASSERT_NE(screen_->loadingBar, nullptr);
    EXPECT_GT(screen_->loadingBar->localZOrder(), screen_->loadingStrip->localZOrder());

    advance(0.5);  // the first second: the bar waits, empty
    EXPECT_TRUE(dark(alongStrip(0.1f)));

    advance(3.0);  // 3.5 s: half of the 5 s fill
    EXPECT_NEAR(screen_->loadingBar->percentage(), 50, 1);
    EXPECT_TRUE(green(alongStrip(0.25f)));
    EXPECT_TRUE(dark(alongStrip(0.75f)));

    advance(2.4);  // 5.9 s: nearly full
    EXPECT_TRUE(green(alongStrip(0.75f)));
}

TEST_F(LoadingBar, AStoredLoadTimeSetsTheFillSpeed) {
    engine::Director::instance().replaceScene(engine::Scene::create());
    frames(1);
    store().setInt("load", 2);
    engine::Director::instance().replaceScene(LoadingScreen::createScene());
    frames(1);
    screen_ = static_cast<LoadingScreen*>(
        engine::Director::instance().runningScene()->children().front());

    advance(2.0);  // 1 s wait, then half of the 2 s fill
    EXPECT_NEAR(screen_->loadingBar->percentage(), 50, 2);
    EXPECT_TRUE(green(alongStrip(0.4f)));
    EXPECT_TRUE(dark(alongStrip(0.6f)));
}
