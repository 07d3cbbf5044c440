// The sound helper: music that never starts while off, effects, and the sound button.
#include "ads/loadAd.h"
#include "app/ScreenFactory.h"
#include "engine/scene/Menu.h"
#include "game/ShellTestFixture.h"

namespace {

// The sound helper is driven through a running screen, and the outcome is read from the recorded
// audio, the store and the button. runScreen() stores both switches before it makes the scene,
// since a screen takes them over on creation. Taps travel through the event dispatcher instead of
// calling the button's handler, so the button's visibility and the scene-touch switch take part in
// the result.
class SoundScreen : public loadAd {
public:
    static SoundScreen* create() { return createScreen<SoundScreen>(); }
    static engine::Scene* createScene() { return sceneWithScreen<SoundScreen>(); }
};

}  // namespace

class ToolkitMusic : public GameWorld {
protected:
    // A screen made with the given switches, running as the first scene.
    SoundScreen* runScreen(bool sound, bool effects) {
        store().setBool("soundState", sound);
        store().setBool("effectState", effects);
        runFirstScene(SoundScreen::createScene());
        // The cast relies on createScene() putting the screen in as the scene's first child.
        return static_cast<SoundScreen*>(
            engine::Director::instance().runningScene()->children().front());
    }
    // Both phases carry touch id 1 and the same point, so they make one press and release of a
    // single finger.
    void tap(engine::Vec2 point) {
        engine::EventDispatcher& events = engine::Director::instance().eventDispatcher();
        events.dispatchTouch(engine::TouchPhase::Began, 1, point);
        events.dispatchTouch(engine::TouchPhase::Ended, 1, point);
    }
};

TEST_F(ToolkitMusic, MusicSwitchedOffStartsNoTrackAndSwitchingOnOnlyRaisesTheVolume) {
    SoundScreen* screen = runScreen(false, true);
    screen->playbackGroundMusic("sounds/bg.mp3");
    EXPECT_TRUE(audio().music().empty());
    screen->addSoundButton(900, 60, screen);
    tap({900, 60});
    EXPECT_TRUE(screen->soundOn);
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.0f);
    // Raising the volume does not bring back the track refused earlier; it has to be requested
    // again, as below.
    EXPECT_TRUE(audio().music().empty());

    screen->playbackGroundMusic("sounds/bg.mp3");
    EXPECT_FALSE(audio().music().empty());
    EXPECT_TRUE(audio().musicLoops());
}

TEST_F(ToolkitMusic, SoundButtonTogglesMusicStoresTheChoiceAndSwapsItsPicture) {
    SoundScreen* screen = runScreen(true, true);
    screen->addSoundButton({900, 60}, screen);
    ASSERT_NE(screen->soundItem, nullptr);
    EXPECT_EQ(screen->soundMenu->parent(), screen);
    EXPECT_EQ(screen->soundMenu->localZOrder(), 2);
    EXPECT_EQ(screen->soundItem->normalImage(), "soundOn.png");

    tap({900, 60});
    EXPECT_FALSE(screen->soundOn);
    // The default is the opposite of what is expected, here and after the second tap, so the key
    // must really have been written each time.
    EXPECT_FALSE(store().boolForKey("soundState", true));
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.0f);
    EXPECT_EQ(screen->soundItem->normalImage(), "soundOff.png");
    // Both pictures have to change, or a press would show the old state.
    EXPECT_EQ(screen->soundItem->selectedImage(), "soundOff.png");

    tap({900, 60});
    EXPECT_TRUE(store().boolForKey("soundState", false));
    EXPECT_EQ(screen->soundItem->shownImage(), "soundOn.png");
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(ToolkitMusic, SoundButtonIsDeadWhileSceneTouchIsOff) {
    SoundScreen* screen = runScreen(true, true);
    screen->addSoundButton({900, 60}, screen);
    // Has to follow runScreen(): making a screen turns scene touch back on and would undo it.
    screen->disableSceneTouch();
    tap({900, 60});
    EXPECT_TRUE(screen->soundOn);
    EXPECT_TRUE(store().boolForKey("soundState", false));
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.0f);
    EXPECT_EQ(screen->soundItem->normalImage(), "soundOn.png");
}

TEST_F(ToolkitMusic, HiddenSoundButtonTakesNoTapAndHidingWithoutOneDoesNothing) {
    SoundScreen* screen = runScreen(true, true);
    // No button exists yet, so both calls must cope with a null soundMenu and must not create one.
    screen->hideSoundBtn();
    screen->showSoundBtn();
    EXPECT_EQ(screen->soundMenu, nullptr);

    screen->addSoundButton({900, 60}, screen);
    screen->hideSoundBtn();
    EXPECT_FALSE(screen->soundMenu->isVisible());
    tap({900, 60});
    EXPECT_TRUE(screen->soundOn);
    screen->showSoundBtn();
    // The same tap now works, which proves that the earlier one was refused for the hidden button
    // and did not simply miss it.
    tap({900, 60});
    EXPECT_FALSE(screen->soundOn);
}

TEST_F(ToolkitMusic, EffectsPlayOnlyWhileOn) {
    SoundScreen* quiet = runScreen(true, false);
    // An id of 0 means that no effect was started.
    EXPECT_EQ(quiet->playEffect("selection.mp3"), 0u);
    EXPECT_TRUE(audio().effectsPlayed().empty());

    store().setBool("effectState", true);
    // A second screen is made because the effect switch is read on creation; the quiet one was
    // made with it off.
    SoundScreen* loud = SoundScreen::create();
    unsigned id = loud->playEffect("selection.mp3", true);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(audio().effectsPlayed().size(), 1u);
    const auto played = audio().effectsPlayed().front();
    EXPECT_TRUE(played.loop);
    EXPECT_FLOAT_EQ(played.volume, 1.0f);
    EXPECT_FLOAT_EQ(played.pitch, 1.0f);
    EXPECT_FLOAT_EQ(played.pan, 0.0f);
    // The effect was started as a loop, so it is still listed as sounding until this call.
    loud->stopAllEffect();
    EXPECT_TRUE(audio().loopingEffects().empty());
}
