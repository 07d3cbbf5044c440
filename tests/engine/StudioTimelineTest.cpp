// Timelines: clips played once or looped, goto and pause, the clock and the file's fps, nested
// files, when keys write their values, missing clips and track nodes.
#include <gtest/gtest.h>

#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "engine/studio/Timeline.h"
#include "tests/engine/StudioTestSupport.h"

using namespace engine;
using studio_test::StudioTest;

namespace {

class TimelineTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        stage = SceneFile::createNode("stage.csb");
        scene->addChild(stage);
        part1 = stage->childByName("part1");
        stageTimeline = SceneFile::createTimeline("stage.csb");
        stage->runAction(stageTimeline);
        machineTimeline = SceneFile::createTimeline("machine.csb");
        part1->runAction(machineTimeline);
    }

    Node* stage = nullptr;
    Node* part1 = nullptr;
    Timeline* stageTimeline = nullptr;
    Timeline* machineTimeline = nullptr;
};

TEST_F(TimelineTest, TimelineOfANestedFileRunOnTheIncludingNodeMovesItsInnerChild) {
    Node* ring = findChild(stage, "part1/ring1");
    machineTimeline->play("spin", false);
    frames(1);
    EXPECT_FLOAT_EQ(ring->rotation(), 20);  // frame 2 of 0..9 going 0 to 90

    // The including file's own tracks reach through the nested file too.
    Node* hand = findChild(stage, "part1/handPointing");
    machineTimeline->gotoFrameAndPause(0);
    EXPECT_TRUE(hand->isVisible());
    stageTimeline->play("part1Come", false);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TimelineTest, PlayOnceStopsOnTheLastFrameAndCallsBack) {
    int calls = 0;
    stageTimeline->setLastFrameCallback([&] {
        ++calls;
        EXPECT_EQ(stageTimeline->currentFrame(), 90);
        EXPECT_EQ(part1->position(), (Vec2{480, 320}));
    });
    stageTimeline->play("part1Come", false);
    EXPECT_EQ(part1->position(), (Vec2{1300, 320}));
    frames(44);  // a 60 fps timeline moves two frames per game frame
    EXPECT_EQ(stageTimeline->currentFrame(), 88);
    EXPECT_TRUE(stageTimeline->isPlaying());
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(stageTimeline->isPlaying());
    frames(10);
    EXPECT_EQ(stageTimeline->currentFrame(), 90);
    EXPECT_EQ(part1->position(), (Vec2{480, 320}));
    EXPECT_EQ(calls, 1);

    // The callback may start the next clip.
    stageTimeline->setLastFrameCallback([&] { stageTimeline->play("part1Come", true); });
    stageTimeline->play("part1Back", false);
    frames(30);
    EXPECT_TRUE(stageTimeline->isPlaying());
    EXPECT_TRUE(stageTimeline->isLooping());
    EXPECT_EQ(stageTimeline->startFrame(), 0);
}

TEST_F(TimelineTest, LoopedClipWrapsToItsFirstFrame) {
    int calls = 0;
    machineTimeline->setLastFrameCallback([&] { ++calls; });
    machineTimeline->play("spin", true);
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        frames(1);
        seen.push_back(machineTimeline->currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 8, 0, 2, 4}));
    EXPECT_TRUE(machineTimeline->isPlaying());
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(findChild(part1, "ring1")->rotation(), 40);
}

TEST_F(TimelineTest, PlayheadFollowsTheFilesFps) {
    Node* slow = SceneFile::createNode("slow.csb");
    scene->addChild(slow);
    Timeline* timeline = SceneFile::createTimeline("slow.csb");
    slow->runAction(timeline);
    timeline->play("walk", false);
    frames(3);
    EXPECT_EQ(timeline->currentFrame(), 3);
    EXPECT_FLOAT_EQ(slow->childByName("dot")->position().x, 3);
}

TEST_F(TimelineTest, GotoFrameAndPauseShowsThatFramesValuesAndHolds) {
    Node* title = stage->childByName("title");
    Timeline* late = SceneFile::createTimeline("stage.csb");
    late->gotoFrameAndPause(30);  // before it runs: written when it starts
    stage->runAction(late);
    EXPECT_FLOAT_EQ(part1->position().x, 1300 - 820.0f / 3);
    EXPECT_EQ(title->opacity(), 32);  // cubic-in from 0 to 255, half way: 255 / 8
    frames(5);
    EXPECT_FALSE(late->isPlaying());
    EXPECT_EQ(late->currentFrame(), 30);
    EXPECT_FLOAT_EQ(part1->position().x, 1300 - 820.0f / 3);

    late->resume();
    frames(1);
    EXPECT_EQ(late->currentFrame(), 32);
    late->pause();
    frames(1);
    EXPECT_EQ(late->currentFrame(), 32);
}

TEST_F(TimelineTest, MissingClipIsAContentErrorAndChangesNothing) {
    machineTimeline->play("spin", true);
    frames(2);
    machineTimeline->play("nope", false);
    EXPECT_EQ(errorsOf("clip"), std::vector<std::string>{"machine.csb: no clip \"nope\""});
    EXPECT_EQ(machineTimeline->currentFrame(), 4);
    EXPECT_TRUE(machineTimeline->isLooping());
    frames(1);
    EXPECT_EQ(machineTimeline->currentFrame(), 6);
}

TEST_F(TimelineTest, KeysWriteOnEnteringAndWhileBlending) {
    // A step key on a frame the playhead jumps over still takes effect.
    Node* hand = part1->childByName("handPointing");
    machineTimeline->play("come", false);
    frames(10);
    EXPECT_TRUE(hand->isVisible());  // frame 20
    frames(1);
    EXPECT_FALSE(hand->isVisible());  // frame 22, past the key at 21

    // Between two equal keys the timeline leaves the game's value alone; blending overwrites it.
    Node* title = stage->childByName("title");
    stageTimeline->play("fade", false);
    frames(1);
    title->setOpacity(100);
    frames(3);
    EXPECT_EQ(title->opacity(), 100);  // frame 8
    frames(2);
    EXPECT_EQ(title->opacity(), 204);  // frame 12: linear from 255 at 10 toward 0 at 20
}

TEST_F(TimelineTest, SeveralTimelinesRunOnOneNodeUntilItsActionsStop) {
    Timeline* second = SceneFile::createTimeline("machine.csb");
    part1->runAction(second);
    machineTimeline->play("spin", true);
    second->play("come", false);
    frames(2);
    EXPECT_EQ(machineTimeline->currentFrame(), 4);
    EXPECT_EQ(second->currentFrame(), 4);

    part1->stopAllActions();
    frames(2);
    EXPECT_FLOAT_EQ(part1->childByName("ring1")->rotation(), 40);  // frame 4 still
}

TEST_F(TimelineTest, TrackWhoseNodeIsMissingIsReportedOnce) {
    Timeline* misplaced = SceneFile::createTimeline("machine.csb");
    stage->runAction(misplaced);  // its tracks name children of a machine, not of the stage
    misplaced->play("come", true);
    frames(20);
    EXPECT_EQ(errorsOf("child").size(), 2u);
    EXPECT_EQ(errorsOf("child")[0],
              "machine.csb: the track node \"handPointing\" is not below \"stage\"");
}

}  // namespace
