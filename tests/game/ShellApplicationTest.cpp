// Start-up, the start scene's hand-over, background and foreground.
#include <algorithm>

#include "app/GameApplication.h"
#include "engine/event/EventListener.h"
#include "frontend/Policy.h"
#include "frontend/Splash.h"
#include "game/ShellTestFixture.h"

namespace {

// The screen layer a scene holds, if it is of class Screen.
template <class Screen>
Screen* screenOf(engine::Scene* scene) {
    // The count check comes first because front() must not be called on an empty list. A scene
    // with two or more children also gives null.
    if (!scene || scene->childCount() != 1)
        return nullptr;
    return dynamic_cast<Screen*>(scene->children().front());
}

}  // namespace

using ShellApplication = GameWorld;

TEST_F(ShellApplication, LaunchFixesDisplayAndSearchPathsAndRunsTheStartSceneWithoutFade) {
    engine::Director& director = engine::Director::instance();
    // Replaces the fixture's 960 by 640 frame, with which both scales would be 1 and a uniform fit
    // could not be told from ExactFit.
    director.displayView()->setFrameSize({1280, 720});  // not 3:2
    // A path set beforehand shows that launch appends its five folders behind the existing ones
    // instead of replacing the list.
    engine::FileUtils::instance().setSearchPaths({"earlier"});

    GameApplication app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 30);
    engine::DisplayView* view = director.displayView();
    EXPECT_EQ(view->designResolution(), engine::Size(960, 640));
    EXPECT_EQ(view->policy(), engine::ResolutionPolicy::ExactFit);
    // The whole design area shows, each axis stretched on its own.
    EXPECT_EQ(director.visibleSize(), engine::Size(960, 640));
    // The axes scale differently: 1280 / 960 is about 1.333 across, 720 / 640 is 1.125 down.
    EXPECT_FLOAT_EQ(view->scaleX(), 1280.0f / 960);
    EXPECT_FLOAT_EQ(view->scaleY(), 720.0f / 640);
    EXPECT_EQ(
        engine::FileUtils::instance().searchPaths(),
        (std::vector<std::string>{"earlier", "Armatures", "misc", "scenes", "sounds", "starsPop"}));

    frames(1);
    EXPECT_NE(screenOf<Policy>(director.runningScene()), nullptr);
    EXPECT_FALSE(director.isInTransition());
}

TEST_F(ShellApplication, StartSceneHandsOverToTheSplashAfterFourTenthsWithListenersRemoved) {
    engine::Director& director = engine::Director::instance();
    GameApplication app;
    app.applicationDidFinishLaunching();
    frames(1);  // the start scene enters; no fade, so its transition has finished at once
    EXPECT_TRUE(wasLogged("policy"));

    // A listener that belongs to no scene, added only so that its removal at the hand-over can be
    // seen.
    auto* listener = engine::TouchListener::create();
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    director.eventDispatcher().addEventListenerWithFixedPriority(listener, -1);

    // At 30 frames a second the 0.4 s wait is 12 frames, so after 11 the start scene must still be
    // the target.
    frames(11);
    EXPECT_NE(screenOf<Policy>(director.targetScene()), nullptr);
    // The count of one is the listener added above, so the start scene itself holds none.
    EXPECT_EQ(director.eventDispatcher().listenerCount(), 1u);
    frames(1);  // 0.4 s
    EXPECT_NE(screenOf<Splash>(director.targetScene()), nullptr);
    EXPECT_EQ(director.eventDispatcher().listenerCount(), 0u);

    // The splash is already the target scene, but its fade is only seen to be running after
    // another frame.
    frames(1);
    EXPECT_TRUE(director.isInTransition());
    // Fifteen frames are enough for the fade to end, after which the splash is the running scene
    // as well.
    advance(0.5);
    EXPECT_FALSE(director.isInTransition());
    EXPECT_NE(screenOf<Splash>(director.runningScene()), nullptr);
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(ShellApplication, BackgroundFreezesTimeAndActionsAndForegroundResumesThem) {
    engine::Director& director = engine::Director::instance();
    GameApplication app;
    app.applicationDidFinishLaunching();
    frames(6);  // 0.2 s of the start scene's 0.4 s wait

    app.applicationDidEnterBackground();
    // Read after the switch to the background, so that the comparison covers only the frozen
    // frames.
    double frozenAt = director.totalTime();
    // Sixty frames are 2 s, five times the whole wait; if any of that time counted, the splash
    // would already be the target.
    frames(60);
    EXPECT_DOUBLE_EQ(director.totalTime(), frozenAt);
    EXPECT_NE(screenOf<Policy>(director.targetScene()), nullptr);

    app.applicationWillEnterForeground();
    // With the 6 frames before the pause this makes 12: one to enter and 11 of waiting. The 13th
    // hands over, just as in a run without a pause.
    frames(6);
    EXPECT_NE(screenOf<Policy>(director.targetScene()), nullptr);
    frames(1);
    EXPECT_NE(screenOf<Splash>(director.targetScene()), nullptr);
}
