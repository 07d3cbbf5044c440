// Level 6, make-up: the categories armed by the intro, the paged column, the flight onto the
// bride's face, what a flight blocks, and the photo each item arms once.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/Timeline.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneMakeUp.h"

namespace {

using Level = GamePlaySceneMakeUp;

// Drives the make-up scene by node taps under a fixed random seed. Its helpers turn a category and
// an item number into the taps a player would make, in the order the column needs them.
class MakeUpLevel : public LevelFixture<Level> {
protected:
    void SetUp() override {
        // The seed is set between the world's set-up and the start of the level, so anything the
        // level draws from the drand48 family while starting comes out the same in each run.
        LevelWorld::SetUp();
        srand48(6);
        startLevel();
    }

    void openCategory(int category) { tapNode(level->categoryButtons[category]); }
    // Opens `category`, turns to the item's page and taps the item.
    void apply(int category, int number) {
        openCategory(category);
        // Items 1 to 3 are on page 0 and 4 to 6 on page 1. The arrow toggles, so it may be tapped
        // only when the wanted page is not the current one: item 4 on page 0 needs a tap, item 5
        // on page 1 none. The category is opened first because the arrows come up with the column.
        if ((number > 3) != (level->itemPicker.page() == 1))
            tapNode(level->upArrow);
        tapNode(item(category, number));
    }
};

}  // namespace

TEST_F(MakeUpLevel, TheCategoriesWaitForTheIntroThenOpenTheirColumn) {
    EXPECT_EQ(engine::contentErrorCount(), 0u);
    for (engine::Sprite* part : level->faceParts)
        EXPECT_NE(part, nullptr);
    EXPECT_FALSE(level->itemsGrid->isVisible());
    EXPECT_FALSE(level->captureButton->isVisible());
    EXPECT_FALSE(engine::findChild(level->sceneRoot, "btn0")->isVisible());

    // At 2.9 s the tap is still ignored, and 0.2 s later the same tap works. The other tests
    // therefore wait 3.1 s before they touch a category.
    advance(2.9);
    openCategory(Level::Lenses);
    EXPECT_FALSE(level->itemsGrid->isVisible());
    advance(0.2);
    forgetEffects();
    openCategory(Level::Lenses);
    EXPECT_TRUE(played("selection.mp3"));
    EXPECT_TRUE(level->itemsGrid->isVisible() && level->upArrow->isVisible());
    EXPECT_EQ(shownItems(Level::Lenses), (std::vector<int>{1, 2, 3}));
    // The strip of category buttons is stopped on this frame while the column is open; it loops
    // again once an item has landed.
    EXPECT_EQ(level->buttonsTimeline2->currentFrame(), 160);
    EXPECT_FALSE(level->buttonsTimeline2->isPlaying());
}

TEST_F(MakeUpLevel, AnItemFliesToTheFaceAndTakesItsPart) {
    // One row per flight: what to tap, the picture the flyer and the face part must both carry,
    // the flyer's node name, the point on the face, and the voice heard on landing.
    struct Case {
        int category, number;
        const char* picture;
        const char* flyer;
        engine::Vec2 target;
        const char* voice;
    };
    // The numbers 2, 4, 6, 3 and 5 lie on pages 0, 1, 1, 0 and 1, so the rows run through both
    // pages and all three slots, with and without a turn of the page.
    const Case cases[] = {
        {Level::Lipstick,
         2,
         "makeUp/lipStick/2.png",
         "selecLipSticks",
         {503, 340},
         "when-girl-or-boy-come/4.mp3"},
        {Level::Lenses,
         4,
         "makeUp/lens/4.png",
         "selecLens",
         {496, 430},
         "when-girl-or-boy-come/3.mp3"},
        {Level::Eyelashes,
         6,
         "makeUp/eyeLashes/6.png",
         "selecEyeLashes",
         {492, 428},
         "when-girl-or-boy-come/2.mp3"},
        {Level::Blush,
         3,
         "makeUp/blushOn/3.png",
         "selecBlushOn",
         {496, 370},
         "when-girl-or-boy-come/1.mp3"},
        // A later lipstick replaces the earlier one.
        {Level::Lipstick,
         5,
         "makeUp/lipStick/5.png",
         "selecLipSticks",
         {503, 340},
         "when-girl-or-boy-come/4.mp3"},
    };
    advance(3.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        openCategory(c.category);
        if ((c.number > 3) != (level->itemPicker.page() == 1))
            tapNode(level->upArrow);
        // The slot is the remainder of (number - 1) by 3: items 2 and 5 both give 1 and share the
        // middle place, while item 4 gives 0 and sits at the top.
        const engine::Vec2 slots[] = {{910, 490}, {910, 390}, {910, 290}};
        EXPECT_EQ(item(c.category, c.number)->position(), slots[(c.number - 1) % 3]);

        forgetEffects();
        tapNode(item(c.category, c.number));
        EXPECT_TRUE(played("sounds/selection1.mp3"));
        EXPECT_TRUE(level->itemFlying);
        EXPECT_FALSE(level->itemsGrid->isVisible());
        EXPECT_TRUE(shownItems(c.category).empty());
        // Flyers and face parts are both indexed by category, so the name check below catches a
        // flyer stored under the wrong one.
        engine::Sprite* flyer = level->flyers[static_cast<std::size_t>(c.category)];
        EXPECT_EQ(flyer->name(), c.flyer);
        EXPECT_EQ(flyer->pictureName(), c.picture);
        EXPECT_TRUE(flyer->isVisible());
        // The photo is armed by the tap, not by the landing, so the button is already up and
        // animated while the item is in the air.
        EXPECT_TRUE(level->captureReady);
        EXPECT_TRUE(level->captureButton->isVisible());
        EXPECT_GT(level->captureButton->numberOfRunningActions(), 0u);

        // Linear over 0.5 s from the column to the face: 14 frames in, under a tenth to go.
        advance(0.45);
        // Distance is measured from the middle slot, whichever item was tapped. For a lipstick the
        // whole way is about 410 units, so the flyer must now be within 41 of the mouth.
        const engine::Vec2 home{910, 390}, now = flyer->position();
        EXPECT_LT(std::hypot(now.x - c.target.x, now.y - c.target.y),
                  0.1 * std::hypot(home.x - c.target.x, home.y - c.target.y));
        EXPECT_FALSE(played(c.voice));
        // This brings the flight to 0.55 s, just past its 0.5 s. The voice, the burst and the new
        // picture all belong to the landing, which is why the voice was checked as silent a moment
        // before.
        advance(0.1);
        EXPECT_FALSE(level->itemFlying);
        EXPECT_TRUE(played(c.voice));
        EXPECT_TRUE(level->explosionParticle->isActive());
        engine::Sprite* part = level->faceParts[static_cast<std::size_t>(c.category)];
        EXPECT_EQ(part->pictureName(), c.picture);
        EXPECT_TRUE(part->isVisible());
        EXPECT_FALSE(flyer->isVisible());
        // The flyer is hidden and put back, so the next item of this category starts from the
        // column and not from the face.
        EXPECT_EQ(flyer->position(), (engine::Vec2{910, 390}));
        EXPECT_TRUE(level->buttonsTimeline2->isLooping());
    }
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(MakeUpLevel, EitherArrowTogglesThePageWithoutClaimingTheTouch) {
    advance(3.1);
    openCategory(Level::Blush);
    struct Step {
        engine::Node* arrow;
        std::vector<int> shown;
    };
    // With only two pages either arrow simply flips between them: up from page 1 goes back to page
    // 0, and down from page 0 goes on to page 1.
    const Step steps[] = {{level->upArrow, {4, 5, 6}},
                          {level->upArrow, {1, 2, 3}},
                          {level->downArrow, {4, 5, 6}},
                          {level->downArrow, {1, 2, 3}}};
    // Noted after the category is open, so that the tap which opened it cannot be mistaken for one
    // made on an arrow.
    const engine::Vec2 sparkle = level->touchSparkle->position();
    for (const Step& step : steps) {
        forgetEffects();
        touch(engine::TouchPhase::Began, boxCentre(step.arrow));
        touch(engine::TouchPhase::Ended, boxCentre(step.arrow));
        EXPECT_TRUE(played("sounds/selection.mp3"));
        EXPECT_EQ(shownItems(Level::Blush), step.shown);
        EXPECT_EQ(level->touchSparkle->position(), sparkle);
    }

    // Another category while the column is open shows the same page.
    tapNode(level->downArrow);
    openCategory(Level::Eyelashes);
    EXPECT_TRUE(shownItems(Level::Blush).empty());
    EXPECT_EQ(shownItems(Level::Eyelashes), (std::vector<int>{4, 5, 6}));
}

TEST_F(MakeUpLevel, TheSameItemTwiceAppliesAgainWithBurstAndVoice) {
    advance(3.1);
    for (int time = 1; time <= 2; ++time) {
        apply(Level::Eyelashes, 1);
        // Stopped by hand while the item is still flying, so a running burst afterwards must come
        // from this landing and not be left over from the round before.
        level->explosionParticle->stopSystem();
        advance(0.55);
        // The effect log is not cleared between rounds, so the count has to grow from 1 to 2.
        EXPECT_EQ(timesPlayed("when-girl-or-boy-come/2.mp3"), time);
        EXPECT_TRUE(level->explosionParticle->isActive());
        EXPECT_EQ(level->faceParts[Level::Eyelashes]->pictureName(), "makeUp/eyeLashes/1.png");
    }
}

TEST_F(MakeUpLevel, CategoryTapsDuringAFlightDoNothing) {
    advance(3.1);
    apply(Level::Lipstick, 1);
    ASSERT_TRUE(level->itemFlying);
    forgetEffects();
    openCategory(Level::Lenses);
    EXPECT_FALSE(level->itemsGrid->isVisible());
    EXPECT_FALSE(played("selection.mp3"));
    // The 0.5 s flight is over by now, and the same tap that did nothing before opens the column.
    // The block lasts only as long as the flight.
    advance(0.6);
    openCategory(Level::Lenses);
    EXPECT_TRUE(level->itemsGrid->isVisible());
}

class MakeUpPhoto : public WithPhotoCapture<MakeUpLevel> {};

TEST_F(MakeUpPhoto, EachItemArmsOnePhoto) {
    advance(3.1);
    // The button is still hidden here, so the tap goes to the place where it stands.
    tap(boxCentre(level->captureButton));  // not armed yet
    frameUntilWritten();
    EXPECT_FALSE(played("sounds/camera.mp3"));

    apply(Level::Lenses, 2);
    advance(0.6);
    forgetEffects();
    tap(boxCentre(level->captureButton));
    EXPECT_TRUE(played("sounds/camera.mp3"));
    // The tap itself disarms and hides the button, before the picture has been written, so one
    // item cannot give two photos.
    EXPECT_FALSE(level->captureButton->isVisible());
    EXPECT_TRUE(level->isSceneTouchEnable());
    frameUntilWritten();
    EXPECT_EQ(timesSent("savePhoto"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ / kGalleryImageName));

    // A second tap before the next item takes none.
    forgetEffects();
    tap(boxCentre(level->captureButton));
    frameUntilWritten();
    EXPECT_FALSE(played("sounds/camera.mp3"));
    // forgetEffects clears the sounds but not the sent messages, so this total runs through the
    // whole test: 1 here, and 2 once another item has armed the button again.
    EXPECT_EQ(timesSent("savePhoto"), 1);

    apply(Level::Blush, 6);
    advance(0.6);
    tap(boxCentre(level->captureButton));
    frameUntilWritten();
    EXPECT_EQ(timesSent("savePhoto"), 2);
}
