// Level 1, the invitation: the opening and the machine steps, the tooth brushing's opacity
// rule, and the end with the new dress and the level-complete popup.
#include <functional>

#include "engine/scene/ParticleSystem.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/FrameTestSupport.h"
#include "levels/GamePlaySceneFirst.h"

namespace {

using engine::TouchPhase;
using Level = GamePlaySceneFirst;

constexpr const char* kMachineMoves = "first-level-invitation/movement-of-machine.mp3";
constexpr const char* kTeethBrush = "first-level-invitation/teeth-brush.mp3";

// Each tap step of the level: its flag and the node its tap must hit.
struct TapStep {
    // Pointers to members let the table be built without a level and tested against whichever one
    // is running.
    bool Level::*flag;
    // The targets live in different places, some in a machine, some in an array and some as plain
    // fields, so each step carries a function that fetches its node when the tap is made.
    std::function<engine::Node*(Level*)> target;
};

// Lists the steps that one tap completes. Brushing the teeth is missing because it is a drag;
// playUntil() and anyTapFlag() deal with it separately.
std::vector<TapStep> tapSteps() {
    // The outer function picks the machine and the inner one keeps that choice by value, so it
    // stays valid after this function returns and reads the rectangle only when called.
    auto rect = [](Level::Machine Level::*m) { return [m](Level* l) { return (l->*m).rect; }; };
    auto food = [](int i) { return [i](Level* l) { return l->foods[i]; }; };
    std::vector<TapStep> steps;
    // The first machine is worked five times, each time with its own flag but on the same
    // rectangle.
    for (bool Level::*f : {&Level::part1Ready1, &Level::part1Ready2, &Level::part1Ready3,
                           &Level::part1Ready4, &Level::part1Ready5})
        steps.push_back({f, rect(&Level::machine1)});
    for (bool Level::*f : {&Level::part2Ready1, &Level::part2Ready2, &Level::part2Ready3})
        steps.push_back({f, rect(&Level::machine2)});
    steps.push_back({&Level::tubeReady, [](Level* l) { return l->tube; }});
    steps.push_back({&Level::glassReady, [](Level* l) { return l->glass; }});
    steps.push_back({&Level::milkReady, [](Level* l) { return l->milkPack; }});
    for (bool Level::*f : {&Level::part3Ready1, &Level::part3Ready2, &Level::part3Ready3})
        steps.push_back({f, rect(&Level::machine3)});
    steps.push_back({&Level::chairReady1, [](Level* l) { return l->chair; }});
    steps.push_back({&Level::chairReady2, [](Level* l) { return l->chair; }});
    steps.push_back({&Level::juiceReady, [](Level* l) { return l->glassUpperPart; }});
    steps.push_back({&Level::food1Ready, food(0)});
    steps.push_back({&Level::food2Ready, food(1)});
    steps.push_back({&Level::food3Ready, food(2)});
    steps.push_back({&Level::letterReady, [](Level* l) { return l->letterFairy; }});
    return steps;
}

}  // namespace

class Level1 : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        level = start<Level>(Level::createScene());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // level without checking it again.
        ASSERT_NE(level, nullptr);
    }

    // Taps at the middle of `node`'s box in its parent's space, which is where the level looks.
    void tapAt(engine::Node* node) { tap(boxCentre(node)); }

    // Brushes from the brush with `moves` moves at the middle of the teeth, then lets go.
    void brush(int moves) {
        // The touch must begin on the brush to pick it up, so this has an effect only while the
        // brush step is armed. The start itself is not one of the counted moves.
        touch(TouchPhase::Began, boxCentre(level->brush));
        for (int i = 0; i < moves; ++i)
            touch(TouchPhase::Moved, boxCentre(level->teethRect));
        touch(TouchPhase::Ended, boxCentre(level->teethRect));
    }

    // Plays every armed step, a frame at a time, until `goal` is set (at most `seconds`).
    void playUntil(bool Level::*goal, double seconds = 400) {
        const std::vector<TapStep> steps = tapSteps();
        // Time is counted in frames at 30 a second, so the default of 400 seconds allows 12000
        // passes before the helper gives up.
        for (int frame = 0; frame < seconds * 30 && !(level->*goal); ++frame) {
            // The flags are read again on every frame, so the order of the list does not have to
            // match the order in which the level arms its steps.
            for (const TapStep& step : steps)
                if (level->*step.flag)
                    tapAt(step.target(level));
            // 226 is the exact number of moves that ends the brushing: 225 bring the opacity from
            // 255 to 30 and one more finishes it.
            if (level->brushReady && !level->brushing)
                brush(226);
            frames(1);
        }
        // A fatal assertion leaves only this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(level->*goal) << "the level did not get there";
    }

    bool anyTapFlag() const {
        for (const TapStep& step : tapSteps())
            if (level->*step.flag)
                return true;
        return level->brushReady || level->brushing;
    }

    Level* level = nullptr;
};

TEST_F(Level1, TheFirstMachineWaitsForItsHandAndIgnoresTapsWhileItWorks) {
    ASSERT_NE(level->machine1.rect, nullptr);
    ASSERT_NE(level->machine1.hand, nullptr);
    // The opening ends between 8.3 and 8.6 seconds. The first tap falls just before that and must
    // have no effect.
    advance(8.3);
    tapAt(level->machine1.rect);
    EXPECT_FALSE(played(kMachineMoves)) << "the opening has not finished";
    EXPECT_FALSE(level->machine1.hand->isVisible());

    advance(0.3);
    ASSERT_TRUE(level->part1Ready1);
    EXPECT_TRUE(level->machine1.hand->isVisible());
    const engine::Vec2 rest = level->eyeRestPosition;
    // The touch is split into its start and its end so that the checks between them see what the
    // press alone does.
    touch(TouchPhase::Began, boxCentre(level->machine1.rect));
    EXPECT_EQ(timesPlayed(kMachineMoves), 1);
    EXPECT_FALSE(level->part1Ready1);
    EXPECT_FALSE(level->machine1.hand->isVisible());
    EXPECT_TRUE(level->touchSparkle->isActive()) << "the tap that starts a step sparkles";
    EXPECT_NE(level->eyeLens->position(), rest) << "and moves the pupil";
    touch(TouchPhase::Ended, boxCentre(level->machine1.rect));

    advance(3);  // the wheels turn
    ASSERT_NE(level->machine1.rings[0], nullptr);
    EXPECT_GT(level->machine1.rings[0]->numberOfRunningActions(), 0u);
    tapAt(level->machine1.rect);
    EXPECT_EQ(timesPlayed(kMachineMoves), 1);
    // This makes 4.6 seconds since the tap: the voice has started, but the next step is still
    // closed. It opens within the following second, when the wheels have also stopped.
    advance(1.6);
    EXPECT_TRUE(played("first-level-invitation/speaking/1.mp3"));
    EXPECT_FALSE(level->part1Ready2);

    advance(1.0);
    EXPECT_TRUE(level->part1Ready2);
    EXPECT_TRUE(level->machine1.hand->isVisible());
    EXPECT_EQ(level->machine1.rings[0]->numberOfRunningActions(), 0u);
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

TEST_F(Level1, BrushingEndsOnThe226thMoveOverTheTeethAndSurvivesAPutDown) {
    playUntil(&Level::brushReady);
    ASSERT_NE(level->teethRect, nullptr);
    ASSERT_NE(level->paste2, nullptr);
    EXPECT_EQ(level->teethRect->opacity(), 255);

    // Picked up, brushed 225 times over the teeth, moved away once and put down.
    touch(TouchPhase::Began, boxCentre(level->brush));
    EXPECT_TRUE(level->brushing);
    for (int i = 0; i < 225; ++i)
        touch(TouchPhase::Moved, boxCentre(level->teethRect));
    // A move away from the teeth carries the brush along but takes no opacity, so the value stays
    // at 255 - 225 = 30.
    touch(TouchPhase::Moved, {480, 600});
    EXPECT_EQ(level->brush->position(), engine::Vec2(480, 600));
    EXPECT_EQ(level->teethRect->opacity(), 30);
    EXPECT_EQ(level->paste2->opacity(), 30);
    touch(TouchPhase::Ended, {480, 600});
    EXPECT_FALSE(level->brushing);
    EXPECT_TRUE(level->brushReady);
    advance(0.6);
    // The brush's resting place; the way back takes half a second, so after 0.6 it has arrived.
    EXPECT_NEAR(level->brush->position().x, 173.9f, 1e-3);
    EXPECT_NEAR(level->brush->position().y, 87.82f, 1e-3);

    // The next move over the teeth finishes it.
    brush(1);
    EXPECT_FALSE(level->brushReady);
    EXPECT_FALSE(level->brushing);
    // The finishing move sets the teeth's rectangle back to full opacity but leaves the paste at
    // the 30 it had reached.
    EXPECT_EQ(level->teethRect->opacity(), 255);
    EXPECT_EQ(level->paste2->opacity(), 30);
    EXPECT_EQ(timesPlayed(kTeethBrush), 1);
    EXPECT_EQ(effects().back(), kStopAll);
    // The glass is armed only after a pause, a little over a second at the most.
    EXPECT_FALSE(level->glassReady);
    advance(1.1);
    EXPECT_TRUE(level->glassReady);
    EXPECT_TRUE(played("first-level-invitation/speaking/water-in-mouth.mp3"));
}

TEST_F(Level1, TheBrushTakenAgainOnItsWayBackFollowsTheFinger) {
    playUntil(&Level::brushReady);
    touch(TouchPhase::Began, boxCentre(level->brush));
    touch(TouchPhase::Moved, {480, 600});
    touch(TouchPhase::Ended, {480, 600});
    advance(0.2);  // the brush is on its 0.5 s way back
    engine::Vec2 onTheWay = level->brush->position();
    // The rest height is 87.82, so a height above 88 proves that the brush has not arrived and the
    // next touch takes it in mid-flight.
    ASSERT_GT(onTheWay.y, 88.0f);
    touch(TouchPhase::Began, boxCentre(level->brush));
    EXPECT_TRUE(level->brushing);
    touch(TouchPhase::Moved, {600, 500});
    // Waiting out the full length of the way back shows that it was stopped: left running, it
    // would by now have pulled the brush away from the finger.
    advance(0.5);
    EXPECT_EQ(level->brush->position(), engine::Vec2(600, 500));
}

TEST_F(Level1, TheLetterEndsTheLevelWithTheNewDressAndThePopupForLevel1) {
    playUntil(&Level::letterReady);
    ASSERT_NE(level->handPointingBag, nullptr);
    EXPECT_TRUE(level->handPointingBag->isVisible());
    tapAt(level->letterFairy);
    EXPECT_TRUE(played("first-level-invitation/speaking/when-she got-letter.mp3"));
    EXPECT_FALSE(level->handPointingBag->isVisible());
    // The letter's tap disarms its own step and arms no other, so the ending cannot be disturbed
    // by a further tap.
    EXPECT_FALSE(anyTapFlag());

    // The popup appears between 37.6 and 37.9 seconds after the letter. By the first check the
    // dress has already been changed and both girl's voices have played.
    advance(37.6);
    // The popup is looked for among the level's direct children by type, and the search is
    // repeated at each call because it does not exist until the end.
    auto findPopup = [this]() -> LevelUp* {
        for (engine::Node* child : level->children())
            if (auto* popup = dynamic_cast<LevelUp*>(child))
                return popup;
        return nullptr;
    };
    EXPECT_EQ(findPopup(), nullptr);
    EXPECT_TRUE(played("popupSounds/girl-hut-scene/popups (2).mp3"));
    EXPECT_TRUE(played("popupSounds/girl-hut-scene/popups (1).mp3"));
    ASSERT_NE(level->girl, nullptr);
    EXPECT_FALSE(level->girlRedDress->isVisible());
    EXPECT_TRUE(level->girl->isVisible());
    EXPECT_FLOAT_EQ(level->girl->scale(), 0.25f);
    EXPECT_EQ(level->girl->position(), engine::Vec2(646.17f, 306));

    advance(0.3);
    LevelUp* popup = findPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelNumber, 1);
    EXPECT_EQ(popup->localZOrder(), 20);
    EXPECT_FALSE(anyTapFlag());

    // Nothing on the stage answers any more.
    forgetEffects();
    // The letter and the first machine were the last and the first steps; both must stay silent
    // under the popup.
    tapAt(level->letterFairy);
    tapAt(level->machine1.rect);
    EXPECT_FALSE(played("first-level-invitation/speaking/when-she got-letter.mp3"));
    EXPECT_FALSE(played(kMachineMoves));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}
