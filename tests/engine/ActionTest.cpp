// Actions on the frame clock: the frames on which steps and calls happen, "by" actions adding
// up, composites and their durations, easings over whole sequences, pausing with the node, and
// callbacks that stop or remove things in the middle of a step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/Composite.h"
#include "engine/action/Ease.h"
#include "engine/action/Instant.h"
#include "engine/action/Interval.h"
#include "engine/action/PercentageNode.h"
#include "engine/action/Progress.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Thirty frames make a second, so an expected frame number below is the elapsed time in seconds
// times 30, rounded up.
constexpr double kFrame = 1.0 / 30;

// Gives each test a running scene with one node in it, and a frame counter that mark() writes into
// `fired`. Tests compare that list with the frames they worked out by hand.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        director.runWithScene(scene);
        // This frame runs before the node exists and is not counted, so the first frame a test
        // runs itself is number 1.
        director.mainLoop(kFrame);
        node = Node::create();
        scene->addChild(node);
    }
    // The director is a singleton, so its scene would otherwise carry over into the next test.
    void TearDown() override { director.reset(); }

    // Runs `n` frames, counting them from the start of the test's actions.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the loop runs, so a call made during the frame records that frame's
            // own number, starting at 1.
            ++frame;
            director.mainLoop(kFrame);
        }
    }
    // A call that records the frame it fired on.
    CallFunc* mark() {
        // The counter is read when the call fires, not when the action is built.
        return CallFunc::create([this] { fired.push_back(frame); });
    }

    Director& director = Director::instance();
    Scene* scene = nullptr;
    Node* node = nullptr;
    int frame = 0;
    std::vector<int> fired;
};

void expectAt(const Node* n, Vec2 p) {
    EXPECT_NEAR(n->position().x, p.x, 1e-3);
    EXPECT_NEAR(n->position().y, p.y, 1e-3);
}

}  // namespace

// --- Timing on the frame clock ---------------------------------------------------------------

TEST_F(ActionTest, CallsFireOnTheFrameTheirTimeIsReached) {
    struct Case {
        std::string name;
        // A function rather than a finished action: an action nobody holds would not outlive the
        // pool drains in the frames of the cases before it.
        std::function<Action*()> build;
        std::vector<int> frames;
    };
    std::vector<Case> cases = {
        {"wait 2 s, then call",
         [this] {
             return Sequence::create({Wait::create(2), mark()});
         },
         {60}},
        {"a wait that is not a whole number of frames rounds up",
         [this] {
             // 1.67 s is 50.1 frames, so the time is first reached on frame 51.
             return Sequence::create({Wait::create(1.67f), mark()});
         },
         {51}},
        {"a call first fires on the first frame",
         [this] {
             // The opening call takes no time, so the wait is measured from zero and ends on frame
             // 30, not 31.
             return Sequence::create({mark(), Wait::create(1), mark()});
         },
         {1, 30}},
        {"nested sequences keep exact time",
         [this] {
             // The first pair of waits adds up to 1 s, frame 30; the two quarter seconds after it
             // reach 1.5 s, frame 45.
             return Sequence::create(
                 {Sequence::create({Wait::create(0.5f), Wait::create(0.5f)}), mark(),
                  Sequence::create(
                      {Wait::create(0.25f), Sequence::create({Wait::create(0.25f), mark()})})});
         },
         {30, 45}},
        {"long chains do not drift",
         [this] {
             // The running totals are 11.8, 23.13 and 25.79 s, which are 354, 693.9 and 773.7
             // frames.
             return Sequence::create({Wait::create(11.8f), mark(), Wait::create(11.33f), mark(),
                                      Wait::create(2.66f), mark()});
         },
         {354, 694, 774}},
        {"a repeat calls once per repetition",
         [this] {
             return Repeat::create(Sequence::create({Wait::create(1), mark()}), 3);
         },
         {30, 60, 90}},
        {"forever restarts in the frame a pass ends",
         [this] {
             // One pass lasts 12 s, or 360 frames. The next pass starts within frame 360, so its
             // opening call shares that frame and its second call comes 60 frames later, on 420.
             return RepeatForever::create(
                 Sequence::create({mark(), Wait::create(2), mark(), Wait::create(10)}));
         },
         {1, 60, 360, 420, 720}},
        {"a spawn runs its parts side by side",
         [this] {
             return Spawn::create({Sequence::create({Wait::create(1), mark()}),
                                   Sequence::create({Wait::create(0.5f), mark()})});
         },
         {15, 30}},
        {"zero-length intervals behave like instants",
         [this] {
             return Sequence::create(
                 {Wait::create(0), MoveTo::create(0, {5, 5}), mark(), Wait::create(0.1f), mark()});
         },
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's actions; the endless repeat would otherwise go on adding to
        // `fired`.
        node->stopAllActions();
        fired.clear();
        frame = 0;
        node->runAction(c.build());
        // Five frames more than needed, so that a late or repeated call shows up in the
        // comparison.
        frames(c.frames.back() + 5);
        EXPECT_EQ(fired, c.frames);
    }
}

TEST_F(ActionTest, ASequenceEndsOnTheFrameItsTimeRunsOut) {
    node->runAction(Sequence::create({Wait::create(2), mark()}));
    frames(59);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, AStepEndingMidFramePassesTheRestOnToTheNext) {
    node->runAction(
        Sequence::create({MoveBy::create(0.05f, {30, 0}), MoveBy::create(0.05f, {0, 30})}));
    frames(1);
    // One frame is 1/30 s, two thirds of the 0.05 s move, so x has covered 20 of its 30.
    expectAt(node, {20, 0});
    frames(1);
    expectAt(node, {30, 10});  // the second move already took the frame's remaining 1/60 s
    frames(1);
    expectAt(node, {30, 30});
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// --- "By" and "to" actions ---------------------------------------------------------------------

TEST_F(ActionTest, ByActionsOnOneNodeAddUp) {
    // Goes out by `d` and back again without end. Each half takes 0.3 s, or 9 frames, so the node
    // is at the far point after 9 frames and home after 18.
    auto shake = [](Vec2 d) {
        return RepeatForever::create(
            Sequence::create({MoveBy::create(0.3f, d), MoveBy::create(0.3f, -d)}));
    };
    // The two shakes and the two rotations each change the same property of one node. They add up
    // only if an action applies its own change on top of the current value instead of writing an
    // absolute one.
    node->runAction(shake({0, 5}));
    node->runAction(shake({5, 0}));
    node->runAction(RotateBy::create(1, 30));
    node->runAction(RotateBy::create(0.5f, 30));
    frames(9);
    expectAt(node, {5, 5});
    frames(9);
    expectAt(node, {0, 0});
    // A position set from outside is kept: the shakes go on around it.
    node->setPosition(100, 100);
    // Frame 27 is the far point of the second pass, now measured from (100, 100).
    frames(9);
    expectAt(node, {105, 105});
    // 39 frames have passed, so both rotations are over and their 30 degrees each make 60.
    frames(12);
    EXPECT_NEAR(node->rotation(), 60, 1e-3);
}

TEST_F(ActionTest, ToActionsBlendFromTheStateAtTheirStart) {
    node->setPosition(10, 20);
    node->setRotation(350);
    node->setScale(2);
    node->runAction(MoveTo::create(1, {40, 80}));
    node->runAction(RotateTo::create(1, 20));  // the short way: +30 through 360
    node->runAction(ScaleTo::create(1, 1, 3));
    node->runAction(FadeTo::create(1, 100));
    node->runAction(TintTo::create(1, {0, 0, 255}));
    // A third of the way: x goes from 10 towards 40 and y from 20 towards 80, which gives (20,
    // 40). Opacity has lost a third of the 155 between 255 and 100.
    frames(10);
    expectAt(node, {20, 40});
    EXPECT_NEAR(node->rotation(), 360, 1e-3);
    EXPECT_NEAR(node->scaleX(), 2 - 1.0f / 3, 1e-4);
    EXPECT_NEAR(node->scaleY(), 2 + 1.0f / 3, 1e-4);
    EXPECT_EQ(node->opacity(), 203);  // 203.3
    frames(10);
    EXPECT_EQ(node->opacity(), 152);  // 151.7 rounds to the nearest
    frames(10);
    expectAt(node, {40, 80});
    // The angle is left at 350 + 30 and is not brought back into 0..360.
    EXPECT_NEAR(node->rotation(), 380, 1e-3);
    EXPECT_EQ(node->opacity(), 100);
    EXPECT_EQ(node->color(), (Color3{0, 0, 255}));
}

TEST_F(ActionTest, FadeInAndOutGoFromTheCurrentOpacity) {
    node->setOpacity(100);
    node->runAction(Sequence::create({FadeIn::create(0.5f), FadeOut::create(0.5f)}));
    frames(15);
    EXPECT_EQ(node->opacity(), 255);
    // Five of the fade-out's 15 frames take a third off 255. The fade starts from what the fade-in
    // left, not from the 100 set at the beginning.
    frames(5);
    EXPECT_EQ(node->opacity(), 170);
    frames(10);
    EXPECT_EQ(node->opacity(), 0);
}

TEST_F(ActionTest, InstantsShowHidePlaceAndRemove) {
    Node* child = Node::create();
    // A weak reference does not keep the child alive, so it can show at the end that the removal
    // really released it.
    WeakRef<Node> watch(child);
    node->addChild(child);
    child->runAction(
        Sequence::create({Hide::create(), Wait::create(0.1f), Show::create(), Place::create({7, 8}),
                          Wait::create(0.1f), RemoveSelf::create(), mark()}));
    frames(1);
    EXPECT_FALSE(child->isVisible());
    // The 0.1 s wait runs out on frame 3, and both instants behind it take effect in that same
    // frame.
    frames(2);
    EXPECT_TRUE(child->isVisible());
    expectAt(child, {7, 8});
    // The second wait ends on frame 6, where the child removes itself.
    frames(3);
    EXPECT_EQ(node->childCount(), 0u);
    EXPECT_TRUE(fired.empty());  // removing with cleanup stopped the rest of the sequence
    EXPECT_FALSE(watch);
}

// --- Composites --------------------------------------------------------------------------------

TEST_F(ActionTest, CompositeDurationsAddUpThroughNesting) {
    struct Case {
        const char* name;
        RefPtr<FiniteTimeAction> action;  // kept past the frames' pool drains
        float duration;
    };
    Case cases[] = {
        {"spawn: its longest part",
         Spawn::create({MoveTo::create(0.7f, {1, 1}), ScaleTo::create(2, 0), nullptr}), 2},
        {"sequence of spawn and repeat",
         Sequence::create({Wait::create(1), Spawn::create({Wait::create(0.5f), Wait::create(2)}),
                           Repeat::create(Wait::create(0.5f), 3)}),
         4.5f},
        {"repeat of a sequence",
         Repeat::create(Sequence::create({Wait::create(1), Wait::create(0.5f)}), 2), 3},
        {"an easing keeps the length",
         EaseBounceInOut::create(Sequence::create({Wait::create(1), Wait::create(1)})), 2},
        {"null parts are skipped", Sequence::create({nullptr, Wait::create(1), nullptr}), 1},
        {"an empty sequence", Sequence::create({}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.action->duration(), c.duration, 1e-6);
        // And it takes exactly that long on the clock.
        node->stopAllActions();
        // Both are reset for each case, because mark() records the shared counter.
        fired.clear();
        frame = 0;
        // The call sits directly behind the action under test, so the frame it fires on is the
        // action's real length. For the 4.5 s case, 1 + 2 + 1.5, that is frame 135.
        node->runAction(Sequence::create({c.action.get(), mark()}));
        frames(static_cast<int>(c.duration * 30) + 3);
        // A zero-length action still needs a frame to run in, so the empty sequence is expected on
        // frame 1, not 0.
        EXPECT_EQ(fired, std::vector<int>{std::max(1, static_cast<int>(c.duration * 30))});
    }
}

TEST_F(ActionTest, ASpawnLeavesAFinishedShortPartAlone) {
    node->runAction(Spawn::create({MoveTo::create(0.5f, {100, 0}), Wait::create(1)}));
    // Half a second is 15 frames: the move is done while the wait keeps the spawn running for 15
    // more. If the spawn went on stepping the finished move, it would pull the node back to 100.
    frames(15);
    expectAt(node, {100, 0});
    node->setPosition(0, 0);  // a drag moves it while the spawn still runs
    frames(15);
    expectAt(node, {0, 0});
}

TEST_F(ActionTest, EachRepetitionReadsItsStartAgain) {
    node->runAction(
        Repeat::create(Sequence::create({FadeTo::create(0.5f, 0),
                                         CallFunc::create([this] { node->setOpacity(200); })}),
                       2));
    // The first fade ends on frame 15 and the call sets 200. Five frames into the second fade a
    // third of that is gone, leaving 133.3; a fade that remembered 255 would show 170.
    frames(20);
    EXPECT_EQ(node->opacity(), 133);  // the second pass fades from 200, not 255
    // The second fade reaches 0 on frame 30, and the call behind it puts 200 back in the same
    // frame.
    frames(10);
    EXPECT_EQ(node->opacity(), 200);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesAreFreshAndIndependent) {
    int calls = 0;
    Sequence* original =
        Sequence::create({MoveBy::create(0.5f, {10, 0}), CallFunc::create([&calls] { ++calls; })});
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(original);
    frames(5);
    // The clone is taken while the original is five frames into its move. It must start from the
    // beginning, with none of that progress, and move its own node by the full 10.
    other->runAction(original->clone());
    frames(30);
    expectAt(node, {10, 0});
    expectAt(other, {10, 0});
    // The lambda holds `calls` by reference, so the clone's copy of the call counts into the same
    // variable.
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionTest, BadInputGivesNullOrNothing) {
    // The wrappers return null when they have nothing to wrap, and runAction() passes null back
    // without starting anything.
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseCubicIn::create(nullptr), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_EQ(FadeTo::create(1, 400)->clone()->duration(), 1);
    // Starting from 0 makes the end value tell: cut down to eight bits, 400 would come out as 144.
    node->setOpacity(0);
    node->runAction(FadeTo::create(0.1f, 400));  // clamped to full opacity
    frames(3);
    EXPECT_EQ(node->opacity(), 255);
}

// --- Easing whole sequences ------------------------------------------------------------------

TEST_F(ActionTest, AnEasingShapesTheWholeSequence) {
    // Exponential in-out is symmetric: the shake is at its far point halfway and home after
    // (within the curve's own step of 1/2048 just after a pass restarts).
    node->runAction(RepeatForever::create(EaseExponentialInOut::create(
        Sequence::create({MoveBy::create(0.3f, {0, 5}), MoveBy::create(0.3f, {0, -5})}))));
    // Bounce in-out over wait, scale, wait, scale: the first scale is done at half time.
    node->runAction(RepeatForever::create(EaseBounceInOut::create(
        Sequence::create({Wait::create(0.5f), ScaleTo::create(0.5f, 1.2f), Wait::create(0.5f),
                          ScaleTo::create(0.5f, 0.8f)}))));
    // One eased shake lasts 18 frames and one eased pulse 60. Frame 9 is therefore the middle of a
    // shake, and frame 30, reached below, the middle of a pulse.
    frames(9);
    EXPECT_NEAR(node->position().y, 5, 1e-3);
    frames(9);
    EXPECT_NEAR(node->position().y, 0, 1e-2);
    frames(12);
    EXPECT_NEAR(node->scale(), 1.2f, 1e-3);
    frames(30);
    EXPECT_NEAR(node->scale(), 0.8f, 1e-3);
    frames(120);  // ten shakes and three pulses later
    EXPECT_NEAR(node->scale(), 0.8f, 1e-3);
    EXPECT_NEAR(node->position().y, 0, 1e-2);
    EXPECT_NEAR(node->position().x, 0, 1e-6);
}

TEST_F(ActionTest, AnEasedSequenceGoingBackFiresItsCallsOnceAndUndoesItsMoves) {
    // Bounce out rises past 0.8 early, falls back to 0.75 and climbs again: the call at 0.8 s is
    // passed forwards twice and fires once; the move after it is undone and replayed.
    node->runAction(EaseBounceOut::create(
        Sequence::create({Wait::create(0.8f), mark(), MoveBy::create(0.2f, {100, 0})})));
    frames(12);
    // On frame 9 the progress of 0.3 eases to about 0.68; on frame 10 a third eases to about 0.84,
    // the first value beyond 0.8.
    EXPECT_EQ(fired, std::vector<int>{10});
    // Progress 0.4 eases to about 0.91, so the 0.2 s move is a little over half done.
    EXPECT_GT(node->position().x, 50);
    frames(4);  // progress 0.53: eased back to 0.75
    // 0.75 lies before the move's start at 0.8, so the move has to be taken back completely.
    expectAt(node, {0, 0});
    frames(14);
    EXPECT_EQ(fired, std::vector<int>{10});
    expectAt(node, {100, 0});
}

TEST_F(ActionTest, EasingsMayOvershootAndUndershootASequence) {
    Node* other = Node::create();
    scene->addChild(other);
    // Back out runs past the end before settling, so the move comes last here; back in first dips
    // below the start, so the other node's move comes first. In both, the outermost part has to go
    // beyond its own range.
    node->runAction(EaseBackOut::create(
        Sequence::create({Wait::create(0.5f), MoveTo::create(0.5f, {100, 0})})));
    other->runAction(
        EaseBackIn::create(Sequence::create({MoveTo::create(0.5f, {100, 0}), Wait::create(0.5f)})));
    float most = 0, least = 0;
    // The extremes are collected frame by frame, because both nodes finish exactly on their
    // targets and the final position shows nothing of the swing.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        most = std::max(most, node->position().x);
        least = std::min(least, other->position().x);
    }
    EXPECT_GT(most, 105);
    EXPECT_LT(least, -5);
    expectAt(node, {100, 0});
    expectAt(other, {100, 0});
}

// --- Pausing with the node ---------------------------------------------------------------------

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsNotInARunningScene) {
    // Holds a reference while the node is out of the scene, where it has no parent to own it.
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1, {30, 0}));
    frames(10);
    expectAt(node, {10, 0});
    // False means without cleanup: the actions stay with the node and wait, instead of being
    // stopped.
    node->removeFromParent(false);
    frames(10);
    expectAt(node, {10, 0});
    // The ten frames outside the scene do not count, so after 30 frames the move has had 20 and
    // stands at 20.
    scene->addChild(node);
    frames(10);
    expectAt(node, {20, 0});

    // A node that never joined the scene does not start at all until it does.
    Node* loose = Node::create();
    loose->runAction(MoveBy::create(1, {30, 0}));
    frames(10);
    expectAt(loose, {0, 0});
    scene->addChild(loose);
    frames(10);
    expectAt(loose, {10, 0});
}

// --- Callbacks that change things during a step ------------------------------------------------

TEST_F(ActionTest, ACallThatStopsTheNodesActionsEndsEverythingAtOnce) {
    node->runAction(RepeatForever::create(MoveBy::create(1, {30, 0})));
    node->runAction(
        Sequence::create({Wait::create(0.1f), CallFunc::create([this] { node->stopAllActions(); }),
                          mark(), MoveBy::create(1, {0, 30})}));
    // The move gains 1 per frame. It was started first and has taken its third step when the call
    // stops everything, which is why x ends at 3.
    frames(3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    frames(10);
    EXPECT_TRUE(fired.empty());
    expectAt(node, {3, 0});
}

TEST_F(ActionTest, ACallMayStartNewActionsThatBeginNextFrame) {
    node->runAction(
        Sequence::create({CallFunc::create([this] {
                              // This also stops the sequence making the call, so the outer mark()
                              // behind it never fires and `fired` holds the inner one alone.
                              node->stopAllActions();
                              node->runAction(Sequence::create({Wait::create(0.05f), mark()}));
                          }),
                          mark()}));
    frames(3);
    EXPECT_EQ(fired, std::vector<int>{3});  // first step on frame 2, 1/30 s after it
}

TEST_F(ActionTest, ACallMayRemoveItsOwnNodeOrAnotherWithCleanup) {
    Node* other = Node::create();
    scene->addChild(other);
    WeakRef<Node> self(node), victim(other);
    // The node steps first; in frame 3 it removes the other before the other's second call.
    node->runAction(Sequence::create({Wait::create(0.1f), CallFunc::create([this, other] {
                                          // The node's own removal comes last, after the work on
                                          // the other node is done.
                                          other->removeFromParent();
                                          node->removeFromParent();
                                      }),
                                      mark()}));
    // A pass takes 1.5 frames, so the calls are due on frames 2 and 3. The first is recorded as
    // -1; the second falls in the frame of the removal.
    other->runAction(RepeatForever::create(Sequence::create(
        {Wait::create(0.05f), CallFunc::create([this] { fired.push_back(-1); })})));
    frames(5);
    EXPECT_FALSE(self);
    EXPECT_FALSE(victim);
    EXPECT_EQ(fired, std::vector<int>{-1});  // the other node's second call never came
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(ActionTest, ACallMayRestartTheSequenceThatRunsIt) {
    Sequence* sequence = nullptr;
    int calls = 0;
    // The variable is captured by reference because it is still null while the call is being
    // built; it holds the sequence by the time the call runs.
    sequence = Sequence::create({CallFunc::create([&] {
                                     if (++calls == 1) {
                                         // Restarts just once: the second pass counts `calls` to 2
                                         // and skips this, otherwise the sequence would restart
                                         // itself on each frame.
                                         node->stopAction(sequence);
                                         node->runAction(sequence);
                                     }
                                 }),
                                 mark(), Wait::create(0.1f)});
    // Keeps the sequence alive between stopAction() and runAction(), when the node no longer holds
    // it.
    RefPtr<Sequence> keep(sequence);
    node->runAction(sequence);
    frames(5);
    // The interrupted pass went no further; the restarted one ran in full from frame 2.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fired, std::vector<int>{2});
}

// --- Progress ----------------------------------------------------------------------------------

namespace {
// The smallest node that takes a percentage. It stores whatever it is given without clamping, so
// the test sees exactly what the action wrote.
class Gauge : public Node, public PercentageNode {
public:
    float percentage() const override { return value_; }
    void setPercentage(float p) override { value_ = p; }

private:
    float value_ = 0;
};
}  // namespace

TEST_F(ActionTest, ProgressFillsAPercentageNodeAndOnlyTakesTimeElsewhere) {
    Gauge* gauge = createNode<Gauge>();
    scene->addChild(gauge);
    gauge->runAction(Sequence::create({Wait::create(1), ProgressFromTo::create(2, 0, 100)}));
    node->runAction(Sequence::create({ProgressFromTo::create(1, 0, 100), mark()}));
    // On frame 30 the plain node, which has no percentage, has spent its 1 s and fires the call,
    // while the gauge is just leaving its wait. Frame 60 is then half of the gauge's 2 s fill.
    frames(30);
    EXPECT_EQ(fired, std::vector<int>{30});
    EXPECT_NEAR(gauge->percentage(), 0, 1e-3);
    frames(30);
    EXPECT_NEAR(gauge->percentage(), 50, 1e-3);
    frames(30);
    EXPECT_FLOAT_EQ(gauge->percentage(), 100);
}
