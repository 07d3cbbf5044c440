// The level frame: the touch gate, eye following and sparkle, home and next, the random voice
// and cue indices, and both photo captures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/LevelRegistry.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/FrameTestSupport.h"
#include "levels/GamePlaySceneFirst.h"

namespace {

using engine::TouchPhase;

// The number N of a played "<prefix>N.mp3", or -1 when `path` is not one.
int numberIn(const std::string& path, const std::string& prefix) {
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test that never searches the rest of the path.
    if (path.rfind(prefix, 0) != 0 || !path.ends_with(".mp3"))
        return -1;
    // What is left between prefix and extension: "sounds/success_2.mp3" has 20 characters, and 20
    // - 15 - 4 leaves one, "2".
    std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - 4);
    // atoi answers 0 for text without digits, and 0 is a real index here, so an empty or
    // non-numeric remainder has to be turned away first.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(digits.c_str());
}

// The probe's values plus a capture button at a fixed spot, which lets the capture tests tap {800,
// 560} directly.
LevelFrameConfig captureValues(LevelPhotoCapture capture) {
    LevelFrameConfig config = ProbeLevel::values();
    config.capture = capture;
    config.buttonsGated = capture == LevelPhotoCapture::Full;
    config.placeButtonsAtSetUp = true;
    config.capturePosition = {800, 560};
    return config;
}

}  // namespace

// Adds nothing to LevelWorld; it names the suite and is the world that WithPhotoCapture wraps
// further down.
class LevelFrame : public LevelWorld {};

// Sends the same three touches twice, first with the gate off and then with it on, so the gate is
// the only difference between the two outcomes.
TEST_F(LevelFrame, TapWhileSceneTouchIsOffIsNotClaimed) {
    auto* level = start<ProbeLevel>(ProbeLevel::createScene(ProbeLevel::values()));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->eyeLens, nullptr);
    const engine::Vec2 rest = level->eyeRestPosition;
    // Up and right of the girl's eyes.
    const engine::Vec2 p{800, 600}, q{810, 610};

    level->disableSceneTouch();
    touch(TouchPhase::Began, p);
    touch(TouchPhase::Moved, q);
    touch(TouchPhase::Ended, q);
    EXPECT_EQ(level->eyeLens->position(), rest);
    EXPECT_FALSE(level->touchSparkle->isActive());
    // The counters only ever go up, so a sum of 0 proves that none of the three level hooks ran.
    EXPECT_EQ(level->began + level->moved + level->ended, 0);

    level->enableSceneTouch();
    touch(TouchPhase::Began, p);
    EXPECT_GT(level->eyeLens->position().x, rest.x);
    EXPECT_GT(level->eyeLens->position().y, rest.y);
    EXPECT_TRUE(level->touchSparkle->isActive());
    EXPECT_EQ(level->touchSparkle->position(), p);
    touch(TouchPhase::Moved, q);
    EXPECT_EQ(level->touchSparkle->position(), q);
    touch(TouchPhase::Ended, q);
    EXPECT_EQ(level->eyeLens->position(), rest);
    EXPECT_FALSE(level->touchSparkle->isActive());
    // Exactly 1 also shows that the touches made while the gate was off were not kept and
    // delivered later.
    EXPECT_EQ(level->began, 1);
    EXPECT_EQ(level->moved, 1);
    EXPECT_EQ(level->ended, 1);
}

// Blocked input is narrower than the closed gate above: the pupil still follows the finger, while
// the sparkle, the buttons and the level's hooks stay out of it.
TEST_F(LevelFrame, BlockedInputMovesThePupilButReachesNeitherButtonsNorLevel) {
    auto* level = start<ProbeLevel>(ProbeLevel::createScene(ProbeLevel::values()));
    ASSERT_NE(level, nullptr);
    level->inputBlocked = true;
    // The scene observer is registered before the level starts, so the list need not be empty
    // here; only growth after the touch counts as a scene change.
    std::size_t scenesBefore = scenes_.size();
    touch(TouchPhase::Began, level->homeButton->position());
    EXPECT_NE(level->eyeLens->position(), level->eyeRestPosition);
    EXPECT_EQ(scenes_.size(), scenesBefore);
    EXPECT_FALSE(level->touchSparkle->isActive());
    EXPECT_EQ(level->began, 0);
    touch(TouchPhase::Ended, level->homeButton->position());
    EXPECT_EQ(level->ended, 0);
}

TEST_F(LevelFrame, HomeStopsTheExpressionLoopAndEverySoundAtOnce) {
    auto* level = start<GamePlaySceneFirst>(GamePlaySceneFirst::createScene());
    ASSERT_NE(level, nullptr);
    advance(2.1);  // the first expression voice starts 2 s in
    ASSERT_FALSE(effects().empty());
    // numberIn gives -1 for anything but a numbered voice, so 0 or more means the latest effect is
    // an expression.
    EXPECT_GE(numberIn(effects().back(), "expressions/"), 0);

    forgetEffects();
    tap(level->homeButton->position());
    EXPECT_EQ(level->numberOfRunningActions(), 0u);
    // The order matters: the stop comes before the click, since a stop of all effects afterwards
    // would cut the click off too.
    EXPECT_EQ(effects(), (std::vector<std::string>{kStopAll, "sounds/selection.mp3"}));
    EXPECT_EQ(screenClass(engine::Director::instance().targetScene()), "GamePlaySceneSelection");

    forgetEffects();
    // One full voice cycle of 12 s, long enough for a loop that survived the tap to speak again.
    advance(12);
    for (const std::string& path : effects())
        EXPECT_LT(numberIn(path, "expressions/"), 0) << path;
}

TEST_F(LevelFrame, NextInTheFirstSecondLeavesForTheNextLevel) {
    auto* level = start<GamePlaySceneFirst>(GamePlaySceneFirst::createScene());
    ASSERT_NE(level, nullptr);
    advance(0.5);
    forgetEffects();
    tap(level->nextButton->position());

    engine::Scene* next = engine::Director::instance().targetScene();
    // The scene change is still under way after the tap, so the next level is found as the
    // director's target and not as its running scene.
    ASSERT_NE(next, engine::Director::instance().runningScene());
    EXPECT_EQ(screenClass(next), "GamePlaySceneBoyDress");
    EXPECT_EQ(effects(), std::vector<std::string>{kStopAll});  // no click on level 1's next
}

TEST_F(LevelFrame, VoiceSuccessAndStingIndicesStayInTheirRanges) {
    auto* level = start<ProbeLevel>(ProbeLevel::createScene(ProbeLevel::values()));
    ASSERT_NE(level, nullptr);
    struct Range {
        const char* prefix;
        int count;
    };
    // Each count is an exclusive upper bound with numbering from 0: voices 0 to 12, success cues 0
    // to 2, stings 0 to 3.
    const Range ranges[] = {{"expressions/", 13}, {"sounds/success_", 3}, {"sounds/mu_", 4}};
    std::map<std::string, std::set<int>> seen;
    // Fixed seeds make the drand48 family repeat the same sequences on every run. Three seeds give
    // 180 success calls, enough to demand every cue and sting number, but only about 24 voice
    // cycles for 13 voices, so the last check asks for more than five different ones.
    for (long seed : {1L, 17L, 4242L}) {
        srand48(seed);
        forgetEffects();
        advance(12 * 8);  // eight voice cycles
        for (int i = 0; i < 60; ++i)
            level->playSuccessCue(true);
        EXPECT_GE(level->expressionIndex, 0);
        EXPECT_LT(level->expressionIndex, 13);
        for (const std::string& path : effects())
            for (const Range& range : ranges)
                if (int n = numberIn(path, range.prefix); n >= 0) {
                    EXPECT_LT(n, range.count) << path;
                    seen[range.prefix].insert(n);
                }
    }
    // Every success and sting number turns up, and the voices vary.
    EXPECT_EQ(seen["sounds/success_"].size(), 3u);
    EXPECT_EQ(seen["sounds/mu_"].size(), 4u);
    EXPECT_GT(seen["expressions/"].size(), 5u);
}

TEST_F(LevelFrame, FailedCaptureRestoresTheScreenHidesTheBorderAndSendsNothing) {
    // A known banner height: the restored layer is squeezed for it again.
    store().setBool("scaleY", true);
    store().setInt("adData", 64);
    auto* level =
        start<ProbeLevel>(ProbeLevel::createScene(captureValues(LevelPhotoCapture::Full)));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->photoFrame, nullptr);
    ASSERT_NE(level->soundMenu, nullptr);
    // 0.8 differs from both the 1.0 expected during the capture and the 0.9 expected after it, so
    // neither check can pass on a scale that was simply left alone.
    level->setScale(1.0f, 0.8f);
    // The layer is squeezed, so a button's position in the layer is not where it appears; taps
    // need the converted point.
    auto onScreen = [level](engine::Node* node) {
        return level->convertToWorldSpace(node->position());
    };
    const engine::Vec2 home = onScreen(level->homeButton), next = onScreen(level->nextButton);

    // The tests run without a renderer, so the capture fails at the next frame.
    tap(onScreen(level->captureButton));
    // These checks look at the state between the tap and the frame that ends the capture: controls
    // hidden, border shown, touch off and the squeeze removed.
    EXPECT_FALSE(level->homeButton->isVisible());
    EXPECT_FALSE(level->nextButton->isVisible());
    EXPECT_FALSE(level->captureButton->isVisible());
    EXPECT_FALSE(level->soundMenu->isVisible());
    EXPECT_FALSE(level->touchSparkle->isVisible());
    EXPECT_FALSE(level->itemsShown);
    EXPECT_TRUE(level->photoFrame->isVisible());
    EXPECT_FALSE(level->isSceneTouchEnable());
    EXPECT_FLOAT_EQ(level->scaleY(), 1.0f);
    EXPECT_TRUE(played("sounds/camera.mp3"));
    EXPECT_TRUE(played("sounds/completion.mp3"));

    std::size_t scenesBefore = scenes_.size();
    tap(home);
    tap(next);
    EXPECT_EQ(scenes_.size(), scenesBefore) << "the buttons wait for the capture";

    frames(2);
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_TRUE(level->nextButton->isVisible());
    EXPECT_TRUE(level->captureButton->isVisible());
    EXPECT_TRUE(level->soundMenu->isVisible());
    EXPECT_TRUE(level->touchSparkle->isVisible());
    EXPECT_TRUE(level->itemsShown);
    EXPECT_FALSE(level->photoFrame->isVisible()) << "the border must not stay over the game";
    EXPECT_TRUE(level->isSceneTouchEnable());
    EXPECT_TRUE(level->buttonsActive);
    // The scale is worked out again from the stored banner height, (640 - 64) / 640 = 0.9, and
    // does not return to the 0.8 set before the tap.
    EXPECT_FLOAT_EQ(level->scaleY(), 0.9f);
    EXPECT_EQ(timesSent("savePhoto"), 0);
}

class LevelFrameCapture : public WithPhotoCapture<LevelFrame> {
protected:
    // A PNG starts with one non-text byte followed by the letters PNG, hence the offset of 1. A
    // file shorter than 8 bytes fails the read and counts as no PNG.
    bool isPng(const std::filesystem::path& file) const {
        std::ifstream in(file, std::ios::binary);
        char magic[8] = {};
        in.read(magic, sizeof magic);
        return in && std::string(magic + 1, 3) == "PNG";
    }
    // Recognises the thumbnail by its picture, the full path of the gallery image, and answers
    // null while the level has no such child.
    engine::Sprite* thumbnail(ProbeLevel* level) const {
        std::string file = (folder_ / kGalleryImageName).string();
        for (engine::Node* child : level->children())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child);
                sprite && sprite->pictureName() == file)
                return sprite;
        return nullptr;
    }
};

TEST_F(LevelFrameCapture, FullCaptureSendsSavePhotoOnceNowAndOnceTheThumbnailHasFlown) {
    auto* level =
        start<ProbeLevel>(ProbeLevel::createScene(captureValues(LevelPhotoCapture::Full)));
    ASSERT_NE(level, nullptr);
    tap({800, 560});
    // The border going away marks the end of the capture. The helper gives up quietly after ten
    // frames, so the assertion that follows is what catches a capture that never finished.
    frameUntilWritten([&] { return !level->photoFrame->isVisible(); });
    ASSERT_FALSE(level->photoFrame->isVisible());
    EXPECT_TRUE(isPng(folder_ / kGalleryImageName));
    EXPECT_EQ(timesSent("savePhoto"), 1);
    EXPECT_TRUE(level->isSceneTouchEnable());

    engine::Sprite* thumb = thumbnail(level);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->position(), engine::Vec2(480, 320));
    EXPECT_EQ(thumb->localZOrder(), 5);
    EXPECT_FLOAT_EQ(thumb->scaleX(), 0.5f);  // half the window
    EXPECT_FLOAT_EQ(thumb->scaleY(), 0.5f);

    // A second out, a flight of a second together with the shrinking, 0.2 s more.
    advance(2.1);
    // The whole run takes 1 + 1 + 0.2 = 2.2 s, so at 2.1 s the second message is still due and the
    // next 0.1 s brings it.
    EXPECT_EQ(timesSent("savePhoto"), 1);
    advance(0.1);
    EXPECT_EQ(timesSent("savePhoto"), 2);
    EXPECT_EQ(thumb->localZOrder(), 0);
    // The flight ends below the window's bottom edge at y = 0.
    EXPECT_EQ(thumb->position(), engine::Vec2(480, -130));
    EXPECT_NEAR(thumb->scaleX(), 0.15f, 1e-4);
}

// Unlike the full capture, the short one leaves the buttons visible and scene touch on, so the
// message itself is the sign that the picture was written.
TEST_F(LevelFrameCapture, ShortCaptureHidesNothingAndSendsSavePhotoOnlyWhenWritten) {
    auto* level =
        start<ProbeLevel>(ProbeLevel::createScene(captureValues(LevelPhotoCapture::Short)));
    ASSERT_NE(level, nullptr);
    tap({800, 560});
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_TRUE(level->isSceneTouchEnable());
    frameUntilWritten([&] { return timesSent("savePhoto") > 0; });
    EXPECT_EQ(timesSent("savePhoto"), 1);
    EXPECT_TRUE(isPng(folder_ / kGalleryImageName));
    advance(2);
    EXPECT_EQ(timesSent("savePhoto"), 1);

    // A picture that cannot be written (a file stands where its folder should be) sends nothing.
    std::ofstream(folder_ / "blocker") << "not a folder";
    // No folder can be created beneath a regular file, so the write must fail. The blocker lies
    // inside the test's own folder and is removed with it in TearDown.
    engine::FileUtils::instance().setWritablePath((folder_ / "blocker" / "photos").string());
    level->takeShortPhoto();
    // There is no event to wait for when nothing should happen, so a fixed five frames give a
    // wrong message time to appear.
    for (int i = 0; i < 5; ++i) {
        frames(1);
        renderer_->waitForCaptures();
    }
    // The one message counted is still that of the first, successful picture.
    EXPECT_EQ(timesSent("savePhoto"), 1);
}
