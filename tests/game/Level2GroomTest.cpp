// Level 2: the soap rubbed in by twenties, the brush put down and taken again, the fruit grid
// and its flights, the photo button's place and the photo capture, the frame buttons' extra tap
// sound, and the random cue indices.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

#include "engine/io/FileUtils.h"
#include "engine/io/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "game/Level2And3World.h"
#include "levels/GamePlaySceneBoyDress.h"

namespace {

using Level = GamePlaySceneBoyDress;

// The flying picture of `file` on the layer, or null once it has landed.
engine::Sprite* flyingPicture(Level* level, const std::string& file) {
    // Looks at the layer's direct children only and takes the first sprite that shows this file.
    for (engine::Node* child : level->children()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->pictureName() == file)
            return sprite;
    }
    return nullptr;
}

}  // namespace

class Level2Groom : public GroomRingWorld {
protected:
    void SetUp() override {
        GroomRingWorld::SetUp();
        // The effects of the level's start are forgotten here, so each test counts only the sounds
        // it causes itself.
        level = startLevel<Level>();
        ASSERT_NE(level, nullptr);
    }

    // The shaving kit in place, its brush ready to be taken.
    void bringShavingKit() {
        // Jumps straight to the shaving step: the kit's timeline is played, given 1.2 seconds to
        // bring the brush in, and the flag is then set by hand in place of the earlier steps.
        level->sceneTimeline->play("shaveCome", false);
        advance(1.2);
        level->soapBrushReady = true;
    }
    engine::Vec2 chin() { return centreOf(level->face); }
    // 200 points below the chin is far enough for a move to miss it while the brush is still held.
    engine::Vec2 offChin() { return chin() + engine::Vec2{0, -200}; }
    // The first soap stands for the whole group; the soap test checks once that the others have
    // the same size.
    float soapScale() { return level->soaps[0]->scale(); }

    // The grid armed and opened by "btn2".
    void openFruitGrid() {
        // The button opens the grid only once it is armed, so the flag has to be set before the
        // tap.
        level->fruitGridOpen = true;
        tapNode(level->itemButton);
    }
    // The fruits are the single category of their picker and count from 0, so the six are 0 to 5.
    engine::Sprite* fruitIcon(int n) { return level->fruitPicker.sprite(0, n); }

    Level* level = nullptr;
};

TEST_F(Level2Groom, SoapGrowsOnEveryTwentiethMoveOverTheChinAndKeepsItsSizeWhenPutDown) {
    bringShavingKit();
    down(centreOf(level->soapBrushButton));
    ASSERT_TRUE(level->soapBrushing);
    EXPECT_TRUE(level->brush->isVisible());

    // Nothing grows between the multiples of twenty; the growth comes in steps of 0.05.
    for (int m = 1; m <= 19; ++m)
        move(chin());
    EXPECT_FLOAT_EQ(soapScale(), 0.0f);
    move(chin());  // the 20th
    EXPECT_FLOAT_EQ(soapScale(), 0.05f);
    // Moves off the chin count, but even the 40th grows nothing.
    for (int m = 21; m <= 40; ++m)
        move(offChin());
    EXPECT_FLOAT_EQ(soapScale(), 0.05f);
    // The count has reached 60 with two of its three multiples of twenty over the chin, hence 2 x
    // 0.05 = 0.10.
    for (int m = 41; m <= 60; ++m)
        move(chin());
    EXPECT_FLOAT_EQ(soapScale(), 0.10f);
    for (engine::Node* soap : level->soaps)
        EXPECT_FLOAT_EQ(soap->scale(), 0.10f);

    up(chin());
    EXPECT_FALSE(level->soapBrushing);
    // The brush flies back in this time, and its button takes its place again.
    advance(0.6);
    EXPECT_FLOAT_EQ(soapScale(), 0.10f);
    EXPECT_FALSE(level->brush->isVisible());
    EXPECT_TRUE(level->soapBrushButton->isVisible());
    EXPECT_FALSE(audio().loopingEffects().empty()) << "the rub sound plays on";

    // Taken again, the count goes on from 60. The 40th move, off the chin, grew nothing, so the
    // soap is full only at the 420th, and the rubbing ends on the next move over the chin.
    forgetEffects();
    down(centreOf(level->soapBrushButton));
    // Growth falls on the multiples of twenty. Up to 420 there are 21 of them, and without the
    // 40th that leaves 20, which is 20 x 0.05 = 1.0.
    for (int m = 61; m <= 419; ++m)
        move(chin());
    EXPECT_LT(soapScale(), 1.0f);
    move(chin());
    EXPECT_GE(soapScale(), 1.0f);
    // Reaching full size does not end the step by itself. The level notices it on the following
    // move over the chin, the 421st.
    EXPECT_TRUE(level->soapBrushing);
    move(chin());
    EXPECT_FALSE(level->soapBrushing);
    EXPECT_FALSE(level->soapBrushReady);
    // The looping rub sound outlived the put-down and ends only here, with the step.
    EXPECT_TRUE(audio().loopingEffects().empty());
    up(chin());
    advance(0.6);
    EXPECT_TRUE(level->razorReady);
    EXPECT_TRUE(played("completion.mp3"));
    EXPECT_EQ(timesPlayed("boy-getting-ready/brush-rub.mp3"), 0) << "the rub sound starts once";
}

TEST_F(Level2Groom, BrushPutDownIsTakenAgainOnlyOnceItIsBack) {
    bringShavingKit();
    // The button's place is taken before the brush is picked up, since the button is hidden while
    // the brush is in hand.
    engine::Vec2 brushButton = centreOf(level->soapBrushButton);
    down(brushButton);
    move(chin());
    up(chin());

    // While the brush flies back, "b2" does not give it out.
    advance(0.2);
    down(brushButton);
    EXPECT_FALSE(level->soapBrushing);
    up(brushButton);

    advance(0.4);
    down(brushButton);
    EXPECT_TRUE(level->soapBrushing);
    // Longer than a whole way back, so a hide left over from the first put-down would have struck
    // by now.
    advance(0.6);
    EXPECT_TRUE(level->brush->isVisible()) << "no earlier return hides the brush in hand";
    EXPECT_FALSE(level->soapBrushButton->isVisible());
    up(chin());
}

TEST_F(Level2Groom, GridButtonShowsTheSixFruitsWithoutClaimingTheTouch) {
    level->fruitGridOpen = true;
    engine::Vec2 button = centreOf(level->itemButton);
    down(button);
    EXPECT_TRUE(level->itemGrid->isVisible());
    for (int n = 0; n < 6; ++n)
        EXPECT_TRUE(fruitIcon(n)->isVisible()) << "fruit " << n;
    engine::Vec2 sparkle = level->touchSparkle->position();
    // The sparkle follows the moves of a claimed touch, so a finger that moves 40 points without
    // it shows that the button let the touch go.
    move(button + engine::Vec2{40, 40});
    EXPECT_EQ(level->touchSparkle->position(), sparkle) << "an unclaimed touch has no moves";
    up(button);
}

TEST_F(Level2Groom, EachFruitFliesToTheHandAndReplacesTheOneBefore) {
    openFruitGrid();
    forgetEffects();
    tapNode(fruitIcon(0));
    // Covers the flight, the landing and the eating sound that follows it.
    advance(2.1);
    EXPECT_EQ(level->fruitSkin->pictureName(), "makeUp/item0/0.png");
    for (const char* file : {"treatment_board.mp3", "expressions-sound/expressions (11).mp3",
                             "boy-getting-ready/eat1.mp3"})
        EXPECT_TRUE(played(file)) << file;

    // With the first fruit's sounds forgotten, the eating sound found below can only belong to the
    // second.
    forgetEffects();
    tapNode(fruitIcon(3));
    advance(2.1);
    EXPECT_EQ(level->fruitSkin->pictureName(), "makeUp/item0/3.png");
    EXPECT_TRUE(played("boy-getting-ready/eat1.mp3"));
    EXPECT_TRUE(level->itemGrid->isVisible()) << "the grid stays open for more picks";
}

TEST_F(Level2Groom, FlyingFruitLandsOnTheHandWhileTheLayerIsSqueezedForTheBanner) {
    // Stands for the layer squeezed to make room for a banner. The flight's end must then be
    // worked out through the screen and back, since the hand and the flying picture have different
    // parents.
    level->setScale(1.0f, 0.8f);
    openFruitGrid();
    tapNode(fruitIcon(2));
    // Late enough for the fruit to have reached the hand, but early enough that the flying picture
    // has not yet been removed.
    advance(1.5);
    engine::Sprite* flyer = flyingPicture(level, "makeUp/item0/2.png");
    ASSERT_NE(flyer, nullptr);
    // The hand's position is in its own parent's space. It is taken to the screen and then into
    // the layer's space, where the flying picture's position is given, so that the two can be
    // compared.
    engine::Vec2 hand = level->convertToNodeSpace(
        level->fruitSkin->parent()->convertToWorldSpace(level->fruitSkin->position()));
    EXPECT_NEAR(flyer->position().x, hand.x, 0.5f);
    EXPECT_NEAR(flyer->position().y, hand.y, 0.5f);
}

TEST_F(Level2Groom, OnlyAShownCrossClosesTheGridAndItLiesOffTheDressButton) {
    level->fruitGridOpen = true;
    engine::Vec2 cross = centreOf(level->gridCross);
    // The first tap falls on the hidden cross and must change nothing. The same point closes the
    // grid once the grid is shown, so visibility alone makes the difference.
    tap(cross);
    EXPECT_TRUE(level->fruitGridOpen) << "the hidden cross is bare stage";
    EXPECT_FALSE(level->dressReady);

    tapNode(level->itemButton);
    tap(cross);
    EXPECT_FALSE(level->fruitGridOpen);
    // Closing the grid is what arms the dress step, so the cross is part of the level's order and
    // not just a way to put the grid away.
    EXPECT_TRUE(level->dressReady);
    EXPECT_FALSE(level->itemGrid->isVisible());
    EXPECT_TRUE(level->toolButtons[4]->isVisible()) << "the same tap did not take the dress";
}

TEST_F(Level2Groom, PhotoButtonIsDeadAtScaleZeroAndThenTakesItsOwnTapsApartFromTheSound) {
    engine::Vec2 photo = level->captureButton->position();
    tap(photo);
    EXPECT_FALSE(played("sounds/camera.mp3")) << "a box of scale 0 holds not even its centre";

    openFruitGrid();
    // Picking a fruit brings the photo button up to full scale, and from then on it can be hit.
    tapNode(fruitIcon(1));
    EXPECT_FLOAT_EQ(level->captureButton->scale(), 1.0f);
    // The sound item's position is given in its menu's space, so it has to be converted before it
    // can serve as a point on the screen.
    tap(level->soundMenu->convertToWorldSpace(level->soundItem->position()));
    EXPECT_FALSE(level->soundOn);
    EXPECT_FALSE(played("sounds/camera.mp3"));
    tap(photo);
    EXPECT_TRUE(played("sounds/camera.mp3"));
    EXPECT_FALSE(level->soundOn) << "the sound button is not under the photo button";
}

TEST_F(Level2Groom, FrameButtonsAlsoPlayTheWrongTapSoundAndTakeNoStep) {
    level->sprayReady = true;
    // With the spray step armed and its button moved under the next button, a tap that fell
    // through would take the step and clear the flag.
    level->toolButtons[0]->setPosition(level->nextButton->position());  // under the next button
    forgetEffects();
    tapNode(level->nextButton);
    // The second-last entry is read next. With fewer than two effects the unsigned subtraction
    // would wrap round to a huge index, so the test must stop here instead.
    ASSERT_GE(effects().size(), 2u);
    EXPECT_EQ(effects()[effects().size() - 2], "selection.mp3");
    EXPECT_EQ(effects().back(), "wrong_tap1.mp3");
    EXPECT_TRUE(level->sprayReady) << "the spray step was not taken";
}

TEST_F(Level2Groom, SuccessAndStingIndicesStayInRangeOverManySeeds) {
    openFruitGrid();
    // The bracketed group picks the index out of the file name. The whole name has to match, so
    // other sounds are passed over.
    std::regex success("sounds/success_([0-9]+)\\.mp3"), sting("sounds/mu_([0-9]+)\\.mp3");
    std::set<int> successSeen, stingSeen;
    for (long seed = 1; seed <= 24; ++seed) {
        // Fixing the seed makes each round's draws repeatable, so a failing seed fails again on
        // the next run.
        srand48(seed);
        forgetEffects();
        // The remainder goes through all six fruits, each of them four times in the 24 rounds.
        tapNode(fruitIcon(static_cast<int>(seed % 6)));
        advance(2.1);
        for (const std::string& file : effects()) {
            std::smatch m;
            if (std::regex_match(file, m, success))
                successSeen.insert(std::stoi(m[1]));
            if (std::regex_match(file, m, sting))
                stingSeen.insert(std::stoi(m[1]));
        }
    }
    // The smallest and largest entries are read below, which is allowed only on a set that is not
    // empty.
    ASSERT_FALSE(successSeen.empty());
    ASSERT_FALSE(stingSeen.empty());
    EXPECT_GE(*successSeen.begin(), 0);
    EXPECT_LE(*successSeen.rbegin(), 2);
    EXPECT_GE(*stingSeen.begin(), 0);
    EXPECT_LE(*stingSeen.rbegin(), 3);
}

// --- The photo capture, with an offscreen renderer ------------------------------------------

class Level2Photo : public Level2Groom {
protected:
    // The renderer, the frame drawer and the folder are set up before the base class starts the
    // level, so they are in place from its first frame.
    void SetUp() override {
        renderer = engine::Renderer::createOffscreen({960, 640});
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setFrameDrawer(renderer.get());
        // The process number and the test's name keep the folders apart when several tests run at
        // the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("level2-photo-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        engine::FileUtils::instance().setWritablePath(folder.string());
        Level2Groom::SetUp();
        // The photo button is dead until a fruit has been picked, so every photo test starts with
        // one eaten.
        openFruitGrid();
        tapNode(fruitIcon(0));
        advance(2.1);
    }
    void TearDown() override {
        // A capture still being written must finish before its folder is removed and the renderer
        // destroyed.
        renderer->waitForCaptures();
        Level2Groom::TearDown();
        // The director was given a plain pointer, so it must let go of the renderer before reset()
        // destroys it.
        engine::Director::instance().setFrameDrawer(nullptr);
        renderer.reset();
        engine::FileUtils::instance().setWritablePath("");
        // The form with an error code reports a failure there instead of throwing, so a folder
        // that cannot be removed does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Lets the frame that takes the picture be drawn and written, and its answer arrive.
    void finishCapture() {
        // The first frame draws and takes the picture, the wait lets the file be written, and only
        // the second frame brings the answer to the level.
        frames(1);
        renderer->waitForCaptures();
        frames(1);
    }
    std::vector<engine::Sprite*> thumbnails() {
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : level->children()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            // Only the end of the name is compared, so each capture's thumbnail is found whatever
            // its name begins with.
            if (sprite && sprite->pictureName().ends_with("GalleryImageName.png"))
                found.push_back(sprite);
        }
        return found;
    }

    std::unique_ptr<engine::Renderer> renderer;
    std::filesystem::path folder;
};

TEST_F(Level2Photo, CaptureHidesTheFrameIgnoresItsButtonsMeanwhileThenRestoresAllAndSendsTwice) {
    level->setScale(1.0f, 0.8f);  // squeezed for a banner
    engine::Vec2 photo = centreOf(level->captureButton);
    forgetEffects();
    // The finger stays down during the checks, which look at the moment between the press and the
    // first captured frame.
    down(photo);
    EXPECT_TRUE(played("sounds/camera.mp3"));
    EXPECT_TRUE(played("wrong_tap1.mp3"));
    EXPECT_FALSE(level->homeButton->isVisible());
    EXPECT_FALSE(level->nextButton->isVisible());
    EXPECT_FALSE(level->captureButton->isVisible());
    EXPECT_FALSE(level->itemButton->isVisible());
    EXPECT_TRUE(level->photoFrame->isVisible());
    EXPECT_FLOAT_EQ(level->scaleY(), 1.0f) << "the picture is taken unsqueezed";
    up(photo);

    // The home button does nothing until the picture is written.
    tapNode(level->homeButton);
    // The target scene would change as soon as a switch was asked for, so this catches the tap
    // without waiting for the new scene.
    EXPECT_EQ(engine::Director::instance().targetScene(), level->scene());

    finishCapture();
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_TRUE(level->nextButton->isVisible());
    EXPECT_TRUE(level->captureButton->isVisible());
    EXPECT_TRUE(level->itemButton->isVisible());
    EXPECT_FALSE(level->photoFrame->isVisible());
    EXPECT_TRUE(level->buttonsActive);
    EXPECT_EQ(timesSent("savePhoto"), 1);
    // The photo is sent once when the picture is written and a second time within the following
    // 2.3 seconds.
    advance(2.3);
    EXPECT_EQ(timesSent("savePhoto"), 2);
    ASSERT_EQ(thumbnails().size(), 1u);
    EXPECT_EQ(thumbnails()[0]->localZOrder(), 0);
}

TEST_F(Level2Photo, EachThumbnailShowsItsOwnCapture) {
    down({890, 360});
    finishCapture();
    up({890, 360});
    advance(2);
    // A different fruit is eaten between the two photos, so the pictures have something different
    // to show.
    tapNode(fruitIcon(4));
    advance(2.1);
    down({890, 360});
    finishCapture();
    up({890, 360});
    std::vector<engine::Sprite*> shown = thumbnails();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_NE(shown[0]->texture(), nullptr);
    ASSERT_NE(shown[1]->texture(), nullptr);
    // The textures are compared as objects, not by their pixels: the second capture must not hand
    // the first thumbnail its own texture, nor take over the first one's.
    EXPECT_NE(shown[0]->texture(), shown[1]->texture());
}

// The share of pixels in the middle half of two same-sized pictures that differ clearly.
double middleDifference(const engine::Texture* a, const engine::Texture* b) {
    // Pictures that cannot be compared count as wholly different: a missing surface, unequal sizes
    // or pixels that are not four bytes give 1, so a check for a small share fails instead of
    // passing by accident.
    SDL_Surface* sa = a->surface();
    SDL_Surface* sb = b->surface();
    if (!sa || !sb || sa->w != sb->w || sa->h != sb->h || sa->format->BytesPerPixel != 4)
        return 1;
    int differing = 0, total = 0;
    // Half the height by half the width is a quarter of the area. For 960 by 640 that is rows 160
    // to 479 and columns 240 to 719, or 153600 pixels.
    for (int y = sa->h / 4; y < sa->h * 3 / 4; ++y) {
        // Rows are stepped by the pitch, in bytes, since a row may be padded beyond its pixels.
        const auto* rowA = static_cast<const Uint8*>(sa->pixels) + y * sa->pitch;
        const auto* rowB = static_cast<const Uint8*>(sb->pixels) + y * sb->pitch;
        for (int x = sa->w / 4; x < sa->w * 3 / 4; ++x, ++total) {
            int worst = 0;
            // The first three bytes of each pixel are compared and the fourth is left out. The
            // largest of the three differences decides.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(rowA[x * 4 + c] - rowB[x * 4 + c]));
            // The comparison adds 1 or 0. A difference of 24 still counts as the same, 25 as
            // different, which leaves room for slight changes in shade.
            differing += worst > 24;
        }
    }
    // A picture too small to have a middle half gives no pixels; it counts as different, and a
    // division by zero is avoided.
    return total ? static_cast<double>(differing) / total : 1;
}

TEST_F(Level2Photo, ASecondPhotoSoonAfterTheFirstLeavesTheFirstThumbnailOut) {
    advance(6.5);  // the loading screen has gone
    down({890, 360});
    finishCapture();
    up({890, 360});
    advance(0.3);  // the first thumbnail is still up, at half the window over the middle
    ASSERT_EQ(thumbnails().size(), 1u);
    ASSERT_TRUE(thumbnails()[0]->isVisible());
    down({890, 360});
    finishCapture();
    up({890, 360});
    std::vector<engine::Sprite*> shown = thumbnails();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_NE(shown[0]->texture(), nullptr);
    ASSERT_NE(shown[1]->texture(), nullptr);
    // The first thumbnail lies over the very area that is compared, so it would change far more
    // than 5 percent of the pixels if the second photo had caught it.
    EXPECT_LT(middleDifference(shown[0]->texture(), shown[1]->texture()), 0.05)
        << "the second photo shows more than the screen";
    EXPECT_TRUE(shown[0]->isVisible()) << "the first thumbnail goes on flying out";
    advance(2.5);
    // Each photo is sent twice, and starting the second did not cancel what the first still had to
    // send.
    EXPECT_EQ(timesSent("savePhoto"), 4);
}

TEST_F(Level2Photo, FailedCaptureRestoresTheButtonsHidesTheBorderAndSendsNothing) {
    // A file where the folder should be: nothing can be written there.
    std::filesystem::path blocker = folder / "blocker";
    std::ofstream(blocker) << "x";
    // A path that leads through a plain file cannot be created, so the write fails on any system
    // without touching permissions.
    engine::FileUtils::instance().setWritablePath((blocker / "photos").string());
    // The whole count is compared, not just the photo messages, so a failed capture may send
    // nothing of any kind.
    std::size_t sentBefore = sent_.size();
    down({890, 360});
    finishCapture();
    up({890, 360});
    // The buttons must come back on failure just as on success, or the level could not be left or
    // the photo tried again.
    EXPECT_TRUE(level->homeButton->isVisible());
    EXPECT_TRUE(level->captureButton->isVisible());
    EXPECT_TRUE(level->buttonsActive);
    EXPECT_FALSE(level->photoFrame->isVisible());
    // Waits about as long as the second sending takes after a good photo, so a delayed message
    // would be noticed too.
    advance(2);
    EXPECT_EQ(sent_.size(), sentBefore);
    EXPECT_TRUE(thumbnails().empty());
}
