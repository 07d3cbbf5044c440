// The scene base chain: what making a screen does, and the create / createScene conventions.
#include <optional>

#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/scene/Menu.h"
#include "game/ShellTestFixture.h"

namespace {

// Each test prepares the store and the audio engine, makes a screen through the factory, and reads
// the result from the screen's fields, the store and the recorded audio. The preparation has to
// come first, because the work under test happens during creation. ProbeScreen::failInit is
// static, so it outlives a test and must be false again before another one makes a screen.
class ProbeScreen : public loadAd {
public:
    static ProbeScreen* create() { return createScreen<ProbeScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<ProbeScreen>(); }
    static engine::Scene* createPhysicsScene() {
        return sceneWithScreen<ProbeScreen>(SceneKind::Physics);
    }
    // The base initialiser runs first, so a forced failure hits a screen whose base set-up is
    // already done.
    bool init() override { return loadAd::init() && !failInit; }

    static inline bool failInit = false;
    int counter;  // no initialiser: the factory zeroes it
};

// An overlay like the level-complete popup: the animation and sound links without the ads.
class PopupProbe : public Animations, public Music {
public:
    static PopupProbe* create() { return createScreen<PopupProbe>(); }
};

}  // namespace

using ToolkitChain = GameWorld;

TEST_F(ToolkitChain, EveryNewScreenAndOverlayTurnsSceneTouchBackOnAndAppliesTheVolume) {
    store().setBool("touchState", false);
    ProbeScreen* screen = ProbeScreen::create();
    ASSERT_NE(screen, nullptr);
    // The default is the opposite of the expected value, so a missing key fails as well; only a
    // stored true passes.
    EXPECT_TRUE(store().boolForKey("touchState", false));
    EXPECT_TRUE(screen->isSceneTouchEnable());

    store().setBool("touchState", false);
    store().setBool("soundState", true);
    // Silenced first, so the 1.0 below can only come from making the popup.
    engine::AudioEngine::instance().setBackgroundMusicVolume(0);
    PopupProbe* popup = PopupProbe::create();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isSceneTouchEnable());
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.0f);
}

TEST_F(ToolkitChain, EveryNewScreenReadsTheSwitchesAndSetsTheMusicVolume) {
    struct Case {
        std::optional<bool> soundState, effectState;
        bool soundOn, effectsOn;
        float volume;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false, 0.0f},  // absent keys read as off
        {true, true, true, true, 1.0f},
        {false, true, false, true, 0.0f},
        {true, false, true, false, 1.0f},
    };
    // The rows share one store and nothing is erased between them, so the row with absent keys has
    // to come first; later it would read the values of the row before.
    for (const Case& c : cases) {
        if (c.soundState)
            store().setBool("soundState", *c.soundState);
        if (c.effectState)
            store().setBool("effectState", *c.effectState);
        // A track already running stays running; only its volume follows the switch.
        engine::AudioEngine::instance().playBackgroundMusic("sounds/bg.mp3");
        // 0.5 is neither of the expected volumes, so a screen that left the volume alone would
        // fail in every row.
        engine::AudioEngine::instance().setBackgroundMusicVolume(0.5f);

        ProbeScreen* screen = ProbeScreen::create();
        EXPECT_EQ(screen->soundOn, c.soundOn);
        EXPECT_EQ(screen->effectsOn, c.effectsOn);
        EXPECT_EQ(screen->store, &store());
        EXPECT_FLOAT_EQ(audio().musicVolume(), c.volume);
        EXPECT_TRUE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
    }
}

TEST_F(ToolkitChain, ScreensStartZeroedWithNothingBuilt) {
    ProbeScreen* screen = ProbeScreen::create();
    EXPECT_EQ(screen->counter, 0);
    EXPECT_EQ(screen->bannerLayer, nullptr);
    EXPECT_EQ(screen->soundItem, nullptr);
    EXPECT_EQ(screen->adLayer, nullptr);
    EXPECT_EQ(screen->loadingBg, nullptr);
    EXPECT_EQ(screen->titlePos, engine::Vec2(0, 0));
}

TEST_F(ToolkitChain, CreateSceneWrapsOneScreenAndAFailedInitialiserGivesNoScreen) {
    engine::Scene* plain = ProbeScreen::createScene();
    // Fatal on purpose: front() on an empty child list is undefined.
    ASSERT_EQ(plain->childCount(), 1u);
    EXPECT_NE(dynamic_cast<ProbeScreen*>(plain->children().front()), nullptr);
    EXPECT_EQ(plain->physicsWorld(), nullptr);
    EXPECT_NE(ProbeScreen::createPhysicsScene()->physicsWorld(), nullptr);

    ProbeScreen::failInit = true;
    EXPECT_EQ(ProbeScreen::create(), nullptr);
    // A failed initialiser costs the screen but not the scene: the caller still gets a scene, with
    // no child to take from it.
    EXPECT_EQ(ProbeScreen::createScene()->childCount(), 0u);
    ProbeScreen::failInit = false;
}
