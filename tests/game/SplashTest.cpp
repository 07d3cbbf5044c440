// The splash: the promotion start values, the jingle and bursts after the clip has started,
// and the hand-over to the main menu six seconds after it was made.
#include "ads/Promotion.h"
#include "app/StoredKeys.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/studio/Timeline.h"
#include "frontend/MainMenu.h"
#include "frontend/Splash.h"
#include "game/FrontendTestSupport.h"

// Runs the splash as the first scene and follows it through frame-counted time: the promotion keys
// it resets, the sound and particle bursts tied to its clip, and the change to the main menu. The
// start scene is skipped here, so the setup writes the launch values that it would have left in
// the store. Helpers look through the recorded sounds and log lines.
class SplashScreen : public FrontendWorld {
protected:
    void SetUp() override {
        FrontendWorld::SetUp();
        writeLaunchStartValues();
    }
    bool jinglePlayed() {
        for (const auto& call : audio().effectsPlayed())
            if (call.path.ends_with("/sounds/allPubSounds/pellacorn.mp3"))
                return true;
        return false;
    }
    int linesLogged(const std::string& line) const {
        int count = 0;
        // Each match adds one; the count matters because the hand-over must be logged exactly
        // once.
        for (const std::string& l : logged_)
            count += l == line;
        return count;
    }
};

TEST_F(SplashScreen, ResetsThePromotionKeysAndStartsThePromotion) {
    for (const char* key : {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath",
                            "adImagePath", "newImagePath"})
        store().setString(key, "left over");
    for (const char* key :
         {"downloadAdImageComplete", "downloadExitImageComplete", "downloadThumbImageComplete"})
        store().setBool(key, true);

    runFirstScene(Splash::createScene());
    for (const char* key : {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath",
                            "adImagePath", "newImagePath"})
        EXPECT_EQ(store().stringForKey(key, ""), "NULL") << key;
    for (const char* key :
         {"downloadAdImageComplete", "downloadExitImageComplete", "downloadThumbImageComplete"})
        EXPECT_FALSE(store().boolForKey(key, true)) << key;
    EXPECT_TRUE(Promotion::hasInstance());
    // No server is no network: the requests failed at once.
    EXPECT_FALSE(store().boolForKey("laodingImages", true));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(SplashScreen, JingleAndBurstsComeOneSecondAfterTheClipStarts) {
    runFirstScene(Splash::createScene());
    Splash* splash = runningScreen<Splash>();
    ASSERT_NE(splash, nullptr);
    frames(1);
    EXPECT_TRUE(splash->splashTimeline->isPlaying());
    EXPECT_FALSE(splash->podiumBurst->isActive());
    EXPECT_FALSE(splash->candyBurst->isActive());

    // The two steps bracket the one-second mark: nothing at about 0.85 s after the clip starts,
    // everything by about 1.05 s.
    advance(0.85);
    EXPECT_FALSE(jinglePlayed());
    advance(0.2);
    EXPECT_TRUE(jinglePlayed());
    EXPECT_TRUE(splash->podiumBurst->isActive());
    EXPECT_TRUE(splash->candyBurst->isActive());
}

TEST_F(SplashScreen, HandsOverToTheMainMenuSixSecondsAfterItWasMadeAndOnlyOnce) {
    runFirstScene(Splash::createScene());
    Splash* splash = runningScreen<Splash>();
    ASSERT_NE(splash, nullptr);
    advance(5.2);
    // The splash is marked as leaving well before the scene changes, so the extra call below
    // arrives while the hand-over is under way.
    EXPECT_TRUE(splash->leaving);
    splash->loadNextScene();  // a second call changes nothing
    // This brings the total to about 5.9 s, still the first scene; the next step passes 6 s.
    advance(0.7);
    EXPECT_EQ(scenes_.size(), 1u);
    advance(0.2);
    ASSERT_EQ(scenes_.size(), 2u);
    EXPECT_EQ(screenClass(scenes_.back()), "MainMenu");
    EXPECT_EQ(linesLogged("splash: on to the main menu"), 1);
    // Leaves time for a second hand-over, had the extra call started one, to appear as a third
    // scene.
    advance(1);
    EXPECT_EQ(scenes_.size(), 2u);
}
