// Level 4, the bride arrives: the rubbing rule and its thresholds, the lamps each pencil owns,
// the design choice, the closing chain's timing, leaving by next, the dragged tools taken
// again while they are on their way home, and where the pointing hand points.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "frontend/LevelUp.h"
#include "game/LevelTestSupport.h"
#include "levels/GamePlaySceneSandalForgot.h"

namespace {

using engine::TouchPhase;
using Level = GamePlaySceneSandalForgot;

constexpr const char* kRubCue = "sounds/backtowelrub.mp3";

// The box of `node` on the screen.
engine::Rect screenBox(const engine::Node* node) {
    // A bounding box is given in the parent's coordinates, so the parent's transform is the one to
    // apply. The node must therefore have a parent.
    return node->parent()->nodeToWorldTransform().apply(node->boundingBox());
}

// The visible flag belongs to one node, while a hidden ancestor hides everything below it, so the
// whole chain up to the root is walked. A null node counts as shown.
bool shown(const engine::Node* node) {
    for (; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// Where the hand points: the bottom middle of its picture.
engine::Vec2 tipOf(const engine::Node* hand) {
    const engine::Node* picture = hand->childByName("hand");
    // Without a child called "hand" the node's own box is used, so the helper works for both kinds
    // of hand.
    engine::Rect box = screenBox(picture ? picture : hand);
    return {box.midX(), box.minY()};
}

}  // namespace

// The fixture plays the player's part in the story. A test names the state it needs through
// playUntil(), the override below answers each ready flag with its gesture, and the test then
// takes over with its own touches. Numbered members such as items and pencils are indexed from 1,
// matching the node names in the scene.
class Level4 : public LevelFixture<Level> {
protected:
    // The ifs are independent, so one call can serve several steps, and a step that is not armed
    // is skipped. A new step in the level needs its gesture here, or playUntil() cannot get past
    // it.
    void playArmedSteps() override {
        Level* l = level;
        if (l->waterReady)
            tapAt(l->waterItems[1]);
        for (int k = 1; k <= 5; ++k) {
            if (!l->itemReady[k])
                continue;
            // Item 3 is the only one that has to be carried to a place, and a single move onto the
            // target is enough.
            if (k == 3)
                drag(l->items[3], l->cakeItems[1], 1);
            else
                tapAt(l->items[k]);
        }
        // The first puddle is done on its 236th counted move, so 240 leaves a small margin.
        if (l->towelReady)
            drag(l->waterItems[2], l->floorWaters[1], 240);
        if (l->towelAgainReady)
            drag(l->waterItems[2], l->floorWaters[2], 240);
        for (int j = 1; j <= 3; ++j)
            if (l->standReady[j])
                tapAt(l->tableStands[j]);
        // Choosing a design arms the third stand but leaves the designs armed too. Without the
        // second condition each further call would choose design 1 again while the stand waits.
        if (l->designReady[1] && !l->standReady[3])
            tap(designCentre(1));
        if (l->matchReady)
            tapAt(l->cakeItems[2]);
        // The drawing steps finish on move 241, hence a slightly longer drag than for the towel.
        if (l->cakeButtonReady[1])
            drag(l->cakeButtons[1], l->dollOutline, 245);
        if (l->cakeButtonReady[2])
            tapAt(l->cakeButtons[2]);
        // Pencil and line share a number: pencil 2 works on lampLines[2].
        for (int j = 1; j <= 3; ++j)
            if (l->pencilReady[j])
                drag(l->pencils[j], l->lampLines[j], 245);
    }

    // The middle of design cell `i` as the level tests it: moved by the grid, not scaled.
    engine::Vec2 designCentre(int i) const {
        engine::Rect box = Animations::getChildRect(level->designGrid, level->designCells[i]);
        return {box.midX(), box.midY()};
    }
};

TEST_F(Level4, TheWaterWaitsFiveSecondsAndWakesTheBoy) {
    advance(4.8);
    // At 4.8 s the water is not armed yet, so the tap must pass without a click and without waking
    // the boy. By 5.1 s the same tap is accepted.
    tapAt(level->waterItems[1]);
    EXPECT_FALSE(played("selection.mp3"));
    EXPECT_FALSE(level->boyNode->isVisible());

    advance(0.3);
    ASSERT_TRUE(level->waterReady);
    EXPECT_TRUE(played("bride-come/speaking/start.mp3"));
    tapAt(level->waterItems[1]);
    EXPECT_TRUE(played("selection.mp3"));
    EXPECT_FALSE(level->waterReady);
    // The tap only begins the change: sleeper and boy are swapped within 2.1 s, and the first item
    // is armed within 4 s more.
    advance(2.1);
    EXPECT_TRUE(played("bride-come/speaking/when-water-drop-on-boy.mp3"));
    EXPECT_FALSE(level->sleepNode->isVisible());
    EXPECT_TRUE(level->boyNode->isVisible());
    advance(4);
    EXPECT_TRUE(level->itemReady[1]);
}

// Two values are followed together: rubCount, which decides when the cue plays, and the puddle's
// opacity, which loses 1 for each counted move. After 39 moves they read 39 and 255 - 39 = 216.
TEST_F(Level4, TheRubCueCountsMovesOverThePuddleAcrossDragsAndNoneOffIt) {
    playUntil([this] { return level->towelReady; });
    engine::Node* towel = level->waterItems[2];
    engine::Node* puddle = level->floorWaters[1];
    ASSERT_EQ(puddle->opacity(), 255);

    // 39 moves over the puddle, then moves off it: those count nothing and the sound goes on.
    touch(TouchPhase::Began, boxCentre(towel));
    EXPECT_TRUE(level->wipingFloor1);
    // The same point is sent each time, so what counts is the number of move events on the puddle,
    // not the distance rubbed.
    for (int i = 0; i < 39; ++i)
        touch(TouchPhase::Moved, boxCentre(puddle));
    // Cleared here so that the empty list below rules out both a stop and a fresh start of the
    // sound.
    forgetEffects();
    for (int i = 0; i < 5; ++i)
        touch(TouchPhase::Moved, {200, 450});
    // Off the puddle the towel still follows the finger; only the counting pauses.
    EXPECT_EQ(towel->position(), engine::Vec2(200, 450));
    EXPECT_EQ(level->rubCount, 39);
    EXPECT_EQ(puddle->opacity(), 216);
    EXPECT_TRUE(effects().empty()) << "the wiping sound keeps running off the puddle";
    touch(TouchPhase::Ended, {200, 450});
    // Had the five moves off the puddle counted, the total would be 44 and the cue due at 40 would
    // have played.
    EXPECT_FALSE(played(kRubCue));

    // Let go, the puddle keeps what it lost; the towel goes home and can be taken again.
    advance(0.5);
    EXPECT_EQ(puddle->opacity(), 216);
    EXPECT_NEAR(towel->position().x, 306.92f, 1e-3);
    EXPECT_TRUE(level->towelReady);
    // One move brings the total to 40 and plays the cue, which shows that letting go does not
    // reset the count.
    drag(towel, puddle, 1);
    EXPECT_EQ(timesPlayed(kRubCue), 1) << "the 40th counted move";
    EXPECT_EQ(puddle->opacity(), 215);
}

// Each case is rubbed to one move short of its end, released, and finished with a single move in a
// second drag. That pins the threshold exactly and shows that progress survives the release.
TEST_F(Level4, EachRubFinishesOnItsThresholdMove) {
    struct Case {
        const char* what;
        std::function<bool(Level*)> ready;
        // The node rubbed and the node whose opacity changes can differ: the doll is rubbed on
        // dollOutline, but dollLine is what appears.
        std::function<engine::Node*(Level*)> tool, target, measured;
        int movesBeforeDone;  // counted moves that leave it unfinished
        int openOpacity;      // the measured opacity after them
        int doneOpacity;
        std::function<bool(Level*)> finished;
    };
    // The puddle fades, 255 - 235 = 20, and move 236 takes it straight to 0. The drawings grow
    // from 0 to 240, and move 241 takes them straight to 255. The cases stand in story order
    // because the same level is played on from one to the next.
    const Case cases[] = {
        {"puddle 1", [](Level* l) { return l->towelReady; },
         [](Level* l) { return l->waterItems[2]; }, [](Level* l) { return l->floorWaters[1]; },
         [](Level* l) { return l->floorWaters[1]; }, 235, 20, 0,
         [](Level* l) { return !l->towelReady; }},
        {"doll", [](Level* l) { return l->cakeButtonReady[1]; },
         [](Level* l) { return l->cakeButtons[1]; }, [](Level* l) { return l->dollOutline; },
         [](Level* l) { return l->dollLine; }, 240, 240, 255,
         [](Level* l) { return !l->cakeButtonReady[1]; }},
        {"lamp line 1", [](Level* l) { return l->pencilReady[1]; },
         [](Level* l) { return l->pencils[1]; }, [](Level* l) { return l->lampLines[1]; },
         [](Level* l) { return l->lampLines[1]; }, 240, 240, 255,
         [](Level* l) { return !l->pencilReady[1]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playUntil([&] { return c.ready(level); });
        // Looked up only after playUntil(), when the step is armed.
        engine::Node* tool = c.tool(level);
        engine::Node* target = c.target(level);
        // The first move brings the tool onto the target; every move there counts.
        drag(tool, target, c.movesBeforeDone);
        EXPECT_FALSE(c.finished(level));
        EXPECT_EQ(c.measured(level)->opacity(), c.openOpacity);
        EXPECT_EQ(level->rubCount, c.movesBeforeDone);
        // Gives the tool time to get home, so that the second drag picks it up at rest.
        advance(0.5);
        drag(tool, target, 1);
        EXPECT_TRUE(c.finished(level));
        EXPECT_EQ(c.measured(level)->opacity(), c.doneOpacity);
        // The counter is shared by the rubbing steps, so finishing one has to clear it for the
        // next.
        EXPECT_EQ(level->rubCount, 0);
    }
}

TEST_F(Level4, EachPencilColoursOnlyItsOwnLamps) {
    playUntil([this] { return level->pencilReady[2]; });
    for (int n = 1; n <= 6; ++n)
        ASSERT_NE(level->colourLamps[n], nullptr);
    // 100 moves raise the coloured lamps of this pencil to 100 and lower their plain twins to 255
    // - 100 = 155.
    drag(level->pencils[2], level->lampLines[2], 100);
    // Lamp 1 was finished by the first pencil, lamps 2 to 4 belong to the second, and 5 and 6 are
    // still untouched. The arrays start at 0, hence n - 1 below.
    const int colour[] = {255, 100, 100, 100, 0, 0};
    const int plain[] = {0, 155, 155, 155, 255, 255};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("lamp " + std::to_string(n));
        EXPECT_EQ(level->colourLamps[n]->opacity(), colour[n - 1]);
        EXPECT_EQ(level->plainLamps[n]->opacity(), plain[n - 1]);
    }
    // Off its line the drawing sound stops at once.
    touch(TouchPhase::Began, boxCentre(level->pencils[2]));
    // This move onto the line sets the sound going, so that leaving the line has something to
    // stop.
    touch(TouchPhase::Moved, boxCentre(level->lampLines[2]));
    forgetEffects();
    touch(TouchPhase::Moved, {900, 600});
    // The whole list is compared, so leaving the line may cause one stop and nothing else. The
    // towel differs: its sound runs on when it leaves the puddle.
    EXPECT_EQ(effects(), std::vector<std::string>{kStopAll});
    EXPECT_FALSE(level->rubSoundOn);
    touch(TouchPhase::Ended, {900, 600});
}

// A choice arms the third stand at once, yet the designs stay open until that stand is tapped, so
// the player can change their mind. The touch that makes the choice must therefore end with the
// design, or it would close the grid in the same moment.
TEST_F(Level4, TheLastDesignStaysAndTheTapThatChoosesItDoesNotReachTheThirdStand) {
    playUntil([this] { return level->designReady[1]; });
    // Put the third stand right over design 3, so one tap lands on both.
    engine::Node* stand3 = level->tableStands[3];
    engine::Vec2 cell3 = designCentre(3);
    stand3->setPosition(cell3);
    forgetEffects();
    tap(cell3);
    EXPECT_EQ(level->tableNode->pictureName(), "Brindle/3.png");
    EXPECT_TRUE(level->tableNode->isVisible());
    EXPECT_TRUE(level->standReady[3]);
    EXPECT_TRUE(level->designReady[3]) << "the third stand was not tapped";
    EXPECT_FALSE(played("popup-come.mp3"));

    tap(designCentre(5));
    EXPECT_EQ(level->tableNode->pictureName(), "Brindle/5.png");
    // The sound is heard once for each choice, for design 3 and then for design 5.
    EXPECT_EQ(timesPlayed("completion.mp3"), 2);

    // Now the third stand takes the tap, and the designs are put away.
    tap(cell3);
    // The point is the same as in the first tap, but now the stand is armed and wins over design 3
    // beneath it. The picture staying at 5 proves that the design did not get the tap as well.
    EXPECT_FALSE(level->standReady[3]);
    EXPECT_FALSE(level->designReady[3]);
    EXPECT_EQ(level->tableNode->pictureName(), "Brindle/5.png");
}

// The chain runs by itself once the last lamp is drawn, so the test steps through it frame by
// frame, logs clip starts and sounds with their times, and compares the log with a fixed
// timetable.
TEST_F(Level4, TheClosingChainPlaysItsClipsAndSoundsOnTimeAndEndsWithThePopupFor4) {
    playUntil([this] { return level->pencilReady[3]; });
    // Record, from the moment the third lamp is done, every clip started and every sound.
    struct Watched {
        const char* label;
        engine::Timeline* timeline;
        std::string file;
        // The frame range last seen on this timeline; a new clip is recognised by a change in it.
        std::pair<int, int> range;
    };
    std::vector<Watched> watched = {
        {"scene", level->sceneTimeline, "BrindleScene.csb", {}},
        {"lamps", level->lampTimeline, "BrindleLampMaking.csb", {}},
        {"girls", level->girlsTimeline, "BrindleGirls.csb", {}},
        {"popup1", level->popupTimelines[1], "BrindlePopUp1.csb", {}},
        {"popup2", level->popupTimelines[2], "BrindlePopUp2.csb", {}},
    };
    // A timeline tells only its start and end frames, so the clip's name is found by looking that
    // range up in the scene file. "?" marks a range that matches no clip.
    auto clipNamed = [](const std::string& file, std::pair<int, int> range) {
        for (const auto& [name, clip] : engine::SceneFile::definition(file)->timeline.clips)
            if (clip.start == range.first && clip.end == range.second)
                return name;
        return std::string("?");
    };
    std::vector<std::pair<double, std::string>> events;
    double now = 0;
    auto noteClips = [&] {
        for (Watched& w : watched) {
            std::pair<int, int> range{w.timeline->startFrame(), w.timeline->endFrame()};
            // A clip started again with the same range goes unnoticed, so the timetable lists
            // changes of clip, not repeats.
            if (range != w.range)
                events.emplace_back(now, std::string(w.label) + " " + clipNamed(w.file, range));
            w.range = range;
        }
    };
    drag(level->pencils[3], level->lampLines[3], 241);
    ASSERT_TRUE(level->rubCount == 0 && !level->pencilReady[3]);
    // This first call only stores the present ranges; its events are thrown away, so the log
    // begins with what happens after the lamp is done.
    noteClips();
    events.clear();
    forgetEffects();
    LevelUp* popup = nullptr;
    // The limit is 40 * 30 = 1200 frames, so a chain that stalls ends the loop and fails the count
    // below instead of hanging the test.
    for (int frame = 1; frame <= 40 * 30 && !popup; ++frame) {
        std::size_t before = effects().size();
        frames(1);
        now = frame * kFrame;
        // Only sounds added during this frame are read, starting at the old length of the list, so
        // each gets the time of its own frame. "congratulation.mp3" is left out of the comparison.
        for (std::size_t i = before; i < effects().size(); ++i)
            if (effects()[i] != "congratulation.mp3")
                events.emplace_back(now, effects()[i]);
        noteClips();
        popup = findPopup();
        if (popup)
            events.emplace_back(now, "level-complete popup");
    }
    const std::string sounds = "popupSounds/ball room-sandal-forgeot/popups ";
    // Times are seconds from the end of the third lamp. In each of the four popups the lips and
    // the voice start 1 s after it begins to come in, as at 7.8 and 8.8. The voice is stopped 2 s
    // later, except in the third popup, where it gets 7 s, from 23.3 to 30.3.
    const std::vector<std::pair<double, std::string>> expected = {
        {1.3, "lamps LampMoveOnWall"},
        {2.8, "scene RemoveButton"},
        {4.8, "girls BoyComing"},
        {7.8, "scene PopUpComing1"},
        {8.8, "popup1 LipAni1"},
        {8.8, sounds + "(4).mp3"},
        {10.8, kStopAll},
        {10.8, "scene PopUpOut1"},
        {12.3, "popup1 ChangeText1"},
        {12.3, "girls GirlBack"},
        {13.8, "girls GirlComing2"},
        {13.8, "bride-come/speaking/when-our-main-girl-come.mp3"},
        {16.8, "scene PopUpComing2"},
        {17.8, "popup1 LipAni2"},
        {17.8, sounds + "(1).mp3"},
        {19.8, kStopAll},
        {19.8, "scene PopUpOut2"},
        {22.3, "popup1 ChangeText2"},
        {22.3, "scene PopUpComing3"},
        {23.3, "popup2 LipAni1"},
        {23.3, sounds + "(2).mp3"},
        {30.3, kStopAll},
        {30.3, "scene PopUpOut3"},
        {31.3, "girls girlComingBack"},
        {34.8, "scene PopUpComing4"},
        {35.8, "popup1 LipAni3"},
        {35.8, sounds + "(3).mp3"},
        {37.8, kStopAll},
        {37.8, "scene PopUpOut2"},
        {38.8, "level-complete popup"},
    };
    // Fatal, because the loop below reads both lists with one index and would run past the end of
    // a shorter one.
    ASSERT_EQ(events.size(), expected.size());
    // Events of one moment may come in either order: sort both by the tenth of a second, then
    // by name, and compare the exact times within a frame.
    auto sorted = [](const std::vector<std::pair<double, std::string>>& list) {
        std::vector<std::tuple<long, std::string, double>> keyed;
        // Rounding to tenths puts events of one moment under one key: 8.8 s becomes 88 even if it
        // was logged slightly late, and the name then decides the order.
        for (const auto& [t, name] : list)
            keyed.emplace_back(std::lround(t * 10), name, t);
        std::sort(keyed.begin(), keyed.end());
        return keyed;
    };
    auto got = sorted(events), want = sorted(expected);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i]))
            << "at " << std::get<2>(want[i]) << " s";
        // One frame of drift is allowed, and the tiny extra absorbs floating-point error at that
        // limit.
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), kFrame + 1e-6)
            << std::get<1>(want[i]);
    }
    EXPECT_FALSE(level->popupTimelines[2]->isPlaying());
    // The second popup's timeline must end at rest on this frame, not keep looping its lips.
    EXPECT_EQ(level->popupTimelines[2]->currentFrame(), 200);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelNumber, 4);
    EXPECT_EQ(popup->localZOrder(), 20);
}

TEST_F(Level4, OverSeveralSeedsTheRatingIsOneOrTwoStarsAndNoExpressionVoiceIsHeard) {
    // The rating may vary with the seed, so several whole games are played and only the permitted
    // range is checked, not one exact value.
    for (long seed : {1L, 2L, 3L, 7L, 11L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The restart returns a new level; the member has to be replaced because the helpers and
        // playArmedSteps() work through it.
        level = restartWithSeed(seed);
        ASSERT_NE(level, nullptr);
        forgetEffects();
        playUntil([this] { return findPopup() != nullptr; }, 300);
        advance(0.2);
        int rating = findPopup()->starRating;
        EXPECT_TRUE(rating == 1 || rating == 2) << rating;
        for (const std::string& effect : effects())
            EXPECT_NE(effect.rfind("expressions/", 0), 0u) << effect;
    }
}

TEST_F(Level4, NextLeavesForLevel5AtAnyTimeWithItsClickAndNoLoopLeftRunning) {
    advance(0.5);
    forgetEffects();
    tapAt(level->nextButton);
    // Checked fatally because back() on an empty list is undefined.
    ASSERT_FALSE(scenes_.empty());
    EXPECT_EQ(screenClass(scenes_.back()), "GamePlaySceneShoeMaking");
    // The exact list fixes the order too: running sounds are stopped first and the click comes
    // after, so the stop cannot cut it off.
    EXPECT_EQ(effects(), (std::vector<std::string>{kStopAll, "sounds/selection.mp3"}));
}

// Taking the towel again has to cancel both the flight home and the clip that follows it.
// Otherwise the towel would slip out of the hand and the scene would animate under the drag.
TEST_F(Level4, ATowelTakenAgainOnItsWayHomeStaysInTheHandAndItsClipDoesNotStart) {
    playUntil([this] { return level->towelReady; });
    engine::Node* towel = level->waterItems[2];
    drag(towel, level->floorWaters[1], 10);
    advance(0.1);  // on its way home
    touch(TouchPhase::Began, boxCentre(towel));
    touch(TouchPhase::Moved, {200, 450});
    // Long enough for the cancelled flight to have ended, so a leftover of it would have moved the
    // towel by now.
    advance(0.5);
    EXPECT_EQ(towel->position(), engine::Vec2(200, 450)) << "not pulled home";
    EXPECT_FALSE(level->sceneTimeline->isPlaying()) << "the attract clip did not restart";
    EXPECT_EQ(level->sceneTimeline->currentFrame(), 340);
    touch(TouchPhase::Ended, {200, 450});
    advance(0.5);
    EXPECT_NEAR(towel->position().y, 89.45f, 1e-3);
    // After a release that is left alone the towel gets home, and only then does the clip run
    // again.
    EXPECT_TRUE(level->sceneTimeline->isPlaying());
}

// The last entry of each row is checked by node name, which would reveal a row that is one short
// or shifted by one.
TEST_F(Level4, TheNumberedRowsHoldEveryNodeOfTheStoryAndNothingPastTheirEnds) {
    EXPECT_EQ(level->items[5]->name(), "Item5");
    EXPECT_EQ(level->tableStands[3]->name(), "tablestand3");
    EXPECT_EQ(level->designCells[6]->name(), "gridtable6");
    EXPECT_EQ(level->colourLamps[6]->name(), "ColLamp6");
    EXPECT_EQ(level->popups[2]->name(), "PopUp2");
    EXPECT_TRUE(level->popupTimelines[2]->hasClip("LipAni1"));
    EXPECT_TRUE(level->princessTimelines[2]->hasClip("selfie"));

    // The row is filled from 1 to 3, and then both neighbours, 0 and 4, are written. Those writes
    // must vanish without touching the real entries, and iteration must give just the three
    // values.
    NumberedRow<int, 3> row;
    row[1] = 1, row[2] = 2, row[3] = 3;
    row[0] = 9;
    row[4] = 9;
    EXPECT_EQ(row[0], 0) << "a number outside the row reads as nothing";
    EXPECT_EQ((std::vector<int>(row.begin(), row.end())), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine::contentErrorCount(), 0u);
}

// --- The pointing hand ------------------------------------------------------------------------

// In story order: when the hand shows, what the player takes to make it show (null: it shows
// by itself), which hand, and what it must point at.
struct HintMoment {
    std::string step;
    std::function<bool(Level*)> armed;
    // Functions instead of plain pointers, so that each node is looked up once its step is
    // reached.
    std::function<engine::Node*(Level*)> tool, hand, target;
};

// For every moment the story is played up to the step, the tool is taken if there is one, and the
// tip of the hand must then lie inside the target's box on the screen.
TEST_F(Level4, TheHandPointsAtTheTargetOfEveryStepItIsShownFor) {
    auto pointer = [](Level* l) { return l->handPointer; };
    auto none = [](Level*) -> engine::Node* { return nullptr; };
    std::vector<HintMoment> moments = {
        {"towel on the first puddle", [](Level* l) { return l->towelReady; },
         [](Level* l) { return l->waterItems[2]; }, pointer,
         [](Level* l) { return l->floorWaters[1]; }},
        {"towel on the second puddle", [](Level* l) { return l->towelAgainReady; },
         [](Level* l) { return l->waterItems[2]; }, pointer,
         [](Level* l) { return l->floorWaters[2]; }},
        {"first table stand", [](Level* l) { return l->standReady[1]; }, none, pointer,
         [](Level* l) { return l->tableStands[1]; }},
        {"second table stand", [](Level* l) { return l->standReady[2]; }, none, pointer,
         [](Level* l) { return l->tableStands[2]; }},
        {"cake onto its place", [](Level* l) { return l->itemReady[3]; },
         [](Level* l) { return l->items[3]; }, pointer, [](Level* l) { return l->cakeItems[1]; }},
        {"doll drawn", [](Level* l) { return l->cakeButtonReady[1]; },
         [](Level* l) { return l->cakeButtons[1]; }, pointer,
         [](Level* l) { return l->dollOutline; }},
        {"first lamp line", [](Level* l) { return l->pencilReady[1]; },
         [](Level* l) { return l->pencils[1]; }, pointer, [](Level* l) { return l->lampLines[1]; }},
    };
    // One level is used for all moments and the story only moves forward, so a new entry has to be
    // put at its place in the story.
    for (const HintMoment& moment : moments) {
        SCOPED_TRACE(moment.step);
        playUntil([&] { return moment.armed(level); });
        engine::Node* tool = moment.tool(level);
        if (tool)
            touch(engine::TouchPhase::Began, boxCentre(tool));
        // One frame passes so that the level can react to the touch before the hand is measured.
        frames(1);
        engine::Node* hand = moment.hand(level);
        engine::Node* target = moment.target(level);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(target, nullptr);
        // Checked through the ancestors, since the hand's own flag says nothing when a parent is
        // hidden.
        EXPECT_TRUE(shown(hand));
        engine::Vec2 tip = tipOf(hand);
        engine::Rect box = screenBox(target);
        EXPECT_TRUE(box.containsPoint(tip))
            << "the tip at (" << tip.x << ", " << tip.y << ") is off the target [" << box.minX()
            << ".." << box.maxX() << " x " << box.minY() << ".." << box.maxY() << "]";
        // The tool was held during the checks because the hint belongs to a tool in hand;
        // releasing it leaves no open touch for the next moment.
        if (tool)
            touch(engine::TouchPhase::Ended, boxCentre(tool));
    }
}
