// The event dispatcher: asking order, touch claims and swallowing, listener changes made inside
// handlers, paused and removed nodes, the disabled dispatcher, keys and acceleration.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;
using Calls = std::vector<std::string>;

// Gives each test a running scene and the director's own dispatcher. The probes append to one
// shared list, and tests compare that whole list, so a call that is missing, extra or out of order
// fails alike.
class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        director.runWithScene(scene);
        // Runs one frame so that the scene has entered. Nodes added afterwards are then running,
        // while listeners of nodes outside a running scene would be skipped.
        director.mainLoop(kFrame);
    }
    // Runs even when an ASSERT leaves the test body early, which matters because the director
    // outlives the fixture.
    void TearDown() override { director.reset(); }

    Node* addNode(Node* parent, int localZ = 0) {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // Records "<name>.began" and so on; began answers `claims`.
    TouchListener* touchProbe(const std::string& name, bool claims, bool swallows = true) {
        // The listener comes back owned only by the autorelease pool, so it has to be registered
        // before the pool drains. The handlers copy the name, since they run long after the
        // argument is gone.
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*) {
            calls.push_back(name + ".began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*) { calls.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch*) { calls.push_back(name + ".ended"); };
        listener->onTouchCancelled = [this, name](Touch*) { calls.push_back(name + ".cancelled"); };
        return listener;
    }

    // Records "<name>+<code>" when a key goes down and "<name>-<code>" when it comes up.
    KeyboardListener* keyProbe(const std::string& name) {
        // Tests may replace one of these handlers after the call; the replacement then has to
        // record its own entry.
        auto* listener = KeyboardListener::create();
        listener->onKeyPressed = [this, name](int code) {
            calls.push_back(name + "+" + std::to_string(code));
        };
        listener->onKeyReleased = [this, name](int code) {
            calls.push_back(name + "-" + std::to_string(code));
        };
        return listener;
    }

    void touch(TouchPhase phase, int id = 0, Vec2 point = {10, 10}) {
        dispatcher.dispatchTouch(phase, id, point);
    }
    void pressBack() { dispatcher.dispatchKey(kKeyBack, true); }
    // Hands over what was recorded and leaves the list empty, so the next check in the same test
    // sees only newer calls.
    Calls take() { return std::exchange(calls, {}); }

    Director& director = Director::instance();
    EventDispatcher& dispatcher = director.eventDispatcher();
    Scene* scene = nullptr;
    Calls calls;
};

}  // namespace

// --- Asking order ----------------------------------------------------------------------------

TEST_F(EventTest, NodeDrawnOnTopIsAskedFirstAndGlobalZLiftsANode) {
    Node* a = addNode(scene, 0);
    Node* under = addNode(a, -1);  // drawn before its parent
    Node* over = addNode(a, 1);
    Node* b = addNode(scene, 1);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("a"), a);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("b"), b);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("under"), under);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("over"), over);

    // Drawing goes under, a, over, b, and asking runs through that order backwards.
    pressBack();
    EXPECT_EQ(take(), (Calls{"b+6", "over+6", "a+6", "under+6"}));

    // Only a itself is lifted. Its children stay at global z 0 and keep their places, so drawing
    // now goes under, over, b, a.
    a->setGlobalZOrder(1);  // drawn after everything at global z 0
    pressBack();
    EXPECT_EQ(take(), (Calls{"a+6", "b+6", "over+6", "under+6"}));
}

TEST_F(EventTest, FixedPrioritiesGoAroundTheSceneGraphLowestFirst) {
    dispatcher.addEventListenerWithFixedPriority(keyProbe("p2"), 2);
    dispatcher.addEventListenerWithFixedPriority(keyProbe("m1a"), -1);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("graph"), addNode(scene));
    dispatcher.addEventListenerWithFixedPriority(keyProbe("p1"), 1);
    dispatcher.addEventListenerWithFixedPriority(keyProbe("m5"), -5);
    dispatcher.addEventListenerWithFixedPriority(keyProbe("m1b"), -1);

    // Negative priorities come before the scene graph listeners and positive ones after them.
    // Equal priorities keep the order of registration, so m1a is asked before m1b.
    pressBack();
    EXPECT_EQ(take(), (Calls{"m5+6", "m1a+6", "m1b+6", "graph+6", "p1+6", "p2+6"}));
}

TEST_F(EventTest, KeysArriveAsPressedAndReleasedWithTheirCodes) {
    dispatcher.addEventListenerWithFixedPriority(keyProbe("k"), 1);
    dispatcher.dispatchKey(kKeyBack, true);
    dispatcher.dispatchKey(kKeyBack, false);
    dispatcher.dispatchKey(kKeyBackspace, true);
    EXPECT_EQ(take(), (Calls{"k+6", "k-6", "k+7"}));
}

// --- Touches ---------------------------------------------------------------------------------

TEST_F(EventTest, ClaimsAndSwallowingDecideWhoSeesATouch) {
    struct Case {
        const char* name;
        bool topClaims, topSwallows;
        Calls expected;
    };
    // Swallowing counts only together with a claim. In the last case top is set to swallow but
    // declines the touch, so it passes on to low, and top hears nothing after its began.
    const Case cases[] = {
        {"claimed and swallowed", true, true, {"top.began", "top.moved", "top.ended"}},
        {"claimed, not swallowed",
         true,
         false,
         {"top.began", "low.began", "top.moved", "low.moved", "top.ended", "low.ended"}},
        {"not claimed", false, true, {"top.began", "low.began", "low.moved", "low.ended"}},
    };
    Node* lowNode = addNode(scene, 0);
    Node* topNode = addNode(scene, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nodes are reused by each case, so probes left from the previous one would record as
        // well.
        dispatcher.removeAllEventListeners();
        dispatcher.addEventListenerWithSceneGraphPriority(
            touchProbe("top", c.topClaims, c.topSwallows), topNode);
        dispatcher.addEventListenerWithSceneGraphPriority(touchProbe("low", true, false), lowNode);
        touch(TouchPhase::Began);
        touch(TouchPhase::Moved);
        touch(TouchPhase::Ended);
        touch(TouchPhase::Moved);  // the claim is over
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(EventTest, EachFingerKeepsItsOwnTouch) {
    std::vector<std::pair<int, Touch>> seen;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch* t) {
        // Stores a copy of the Touch, which freezes its locations at the moment of this call and
        // does not rely on the pointer after the handler returns.
        seen.emplace_back(t->id(), *t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t) { seen.emplace_back(t->id(), *t); };
    listener->onTouchEnded = [&](Touch* t) { seen.emplace_back(t->id(), *t); };
    dispatcher.addEventListenerWithFixedPriority(listener, 1);

    touch(TouchPhase::Began, 1, {10, 10});
    touch(TouchPhase::Began, 2, {500, 500});
    touch(TouchPhase::Moved, 1, {15, 30});
    touch(TouchPhase::Ended, 1, {20, 40});
    touch(TouchPhase::Moved, 2, {490, 480});
    ASSERT_EQ(seen.size(), 5u);

    // Entry 3 is the lifting of finger 1. Its previous location comes from that finger's own move
    // to (15, 30), not from finger 2, so the delta is (20 - 15, 40 - 30) = (5, 10).
    const Touch& firstEnd = seen[3].second;
    EXPECT_EQ(seen[3].first, 1);
    EXPECT_EQ(firstEnd.startLocation(), Vec2(10, 10));
    EXPECT_EQ(firstEnd.previousLocation(), Vec2(15, 30));
    EXPECT_EQ(firstEnd.location(), Vec2(20, 40));
    EXPECT_EQ(firstEnd.delta(), Vec2(5, 10));

    const Touch& secondMove = seen[4].second;
    EXPECT_EQ(seen[4].first, 2);
    EXPECT_EQ(secondMove.startLocation(), Vec2(500, 500));
    // This is the first move of finger 2, so its previous location is still where it started.
    EXPECT_EQ(secondMove.previousLocation(), Vec2(500, 500));
}

TEST_F(EventTest, FingerDownAgainWithoutLiftingCancelsTheOldTouch) {
    dispatcher.addEventListenerWithFixedPriority(touchProbe("t", true), 1);
    touch(TouchPhase::Began);
    // The same id begins again while its touch is still claimed. The listener first gets a cancel
    // for the old touch, so each began is closed before the next one arrives.
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    touch(TouchPhase::Ended);  // unknown by now: ignored
    EXPECT_EQ(take(), (Calls{"t.began", "t.cancelled", "t.began", "t.ended"}));
}

TEST_F(EventTest, ClaimerRemovedDuringATouchGetsNothingFurther) {
    // Neither probe swallows, so both claim the same touch.
    TouchListener* first = touchProbe("first", true, false);
    TouchListener* second = touchProbe("second", true, false);
    first->onTouchMoved = [&](Touch*) {
        calls.push_back("first.moved");
        // Runs after first has got the move and before second is asked. Although second holds a
        // claim, it gets neither this move nor the end, and no cancel either.
        dispatcher.removeEventListener(second);
    };
    dispatcher.addEventListenerWithFixedPriority(first, 1);
    dispatcher.addEventListenerWithFixedPriority(second, 2);

    touch(TouchPhase::Began);
    touch(TouchPhase::Moved);
    touch(TouchPhase::Ended);
    EXPECT_EQ(take(), (Calls{"first.began", "second.began", "first.moved", "first.ended"}));
}

// --- Changes made inside handlers ------------------------------------------------------------

TEST_F(EventTest, ListenerChangesInsideAHandlerTakeEffectSafely) {
    struct Listeners {
        KeyboardListener *a, *b, *c, *d;
    };
    // The change is made by a, which is asked first, while b and c still wait for the same key.
    // The field during lists who hears that key, and next lists who hears the one after it.
    struct Case {
        const char* name;
        std::function<void(EventDispatcher&, const Listeners&)> change;  // run by a, once
        Calls during, next;
    };
    // The cases show two rules: a removal counts at once, even for a listener whose turn is still
    // to come, while an addition counts from the next event on.
    const Case cases[] = {
        {"a removes itself",
         [](EventDispatcher& ed, const Listeners& l) { ed.removeEventListener(l.a); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes a later one",
         [](EventDispatcher& ed, const Listeners& l) { ed.removeEventListener(l.c); },
         {"a", "b"},
         {"a", "b"}},
        {"a removes all",
         [](EventDispatcher& ed, const Listeners&) { ed.removeAllEventListeners(); },
         {"a"},
         {}},
        {"a adds one ahead of itself",
         [](EventDispatcher& ed, const Listeners& l) {
             // Priority -10 puts d ahead of a, but the key being delivered does not go back for
             // it. The next key asks d first.
             ed.addEventListenerWithFixedPriority(l.d, -10);
         },
         {"a", "b", "c"},
         {"d", "a", "b", "c"}},
        {"a removes a later one and adds it back",
         [](EventDispatcher& ed, const Listeners& l) {
             ed.removeEventListener(l.c);
             // Although c is registered again before its turn at priority 3, it misses the current
             // key, as a newly added listener does.
             ed.addEventListenerWithFixedPriority(l.c, 3);
         },
         {"a", "b"},
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher.removeAllEventListeners();
        // The first three are registered for each case; d joins only in the case that adds it.
        Listeners l{KeyboardListener::create(), KeyboardListener::create(),
                    KeyboardListener::create(), KeyboardListener::create()};
        bool changed = false;
        l.a->onKeyPressed = [&](int) {
            calls.push_back("a");
            // Makes the change on the first key only. Otherwise the second key would repeat it,
            // for example by registering d again while it is still registered.
            if (!std::exchange(changed, true))
                c.change(dispatcher, l);
        };
        l.b->onKeyPressed = [&](int) { calls.push_back("b"); };
        l.c->onKeyPressed = [&](int) { calls.push_back("c"); };
        l.d->onKeyPressed = [&](int) { calls.push_back("d"); };
        dispatcher.addEventListenerWithFixedPriority(l.a, 1);
        dispatcher.addEventListenerWithFixedPriority(l.b, 2);
        dispatcher.addEventListenerWithFixedPriority(l.c, 3);

        pressBack();
        EXPECT_EQ(take(), c.during);
        pressBack();
        EXPECT_EQ(take(), c.next);
    }
    // The handlers refer to locals of the loop body that are gone by now, so the last case's
    // listeners must leave before another key is sent.
    dispatcher.removeAllEventListeners();
}

TEST_F(EventTest, HandlerMayDestroyTheNodeOfTheListenerAfterIt) {
    Node* top = addNode(scene, 1);
    Node* doomed = addNode(scene, 0);
    KeyboardListener* killer = keyProbe("top");
    killer->onKeyPressed = [&](int) {
        calls.push_back("top");
        doomed->removeFromParent();
        // Removal drops the parent's reference and the drain drops the pool's, so the node is
        // destroyed while the dispatcher is still delivering this key and has the node's listener
        // next in line.
        AutoreleasePool::instance().drain();  // the node is gone now
    };
    dispatcher.addEventListenerWithSceneGraphPriority(killer, top);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("doomed"), doomed);

    pressBack();
    EXPECT_EQ(take(), (Calls{"top"}));
    // The listener of the destroyed node is gone, and the one left is the listener on top.
    EXPECT_EQ(dispatcher.listenerCount(), 1u);
}

// --- Registration ----------------------------------------------------------------------------

TEST_F(EventTest, ListenerIsRetainedOnlyWhileRegistered) {
    WeakRef<KeyboardListener> listener = KeyboardListener::create();
    dispatcher.addEventListenerWithFixedPriority(listener.get(), 1);
    // Drops the pool's reference, so from here on the registration alone keeps the listener alive.
    AutoreleasePool::instance().drain();
    ASSERT_TRUE(listener);
    dispatcher.removeEventListener(listener.get());
    // Removal outside a handler releases the listener at once, without waiting for another drain.
    EXPECT_FALSE(listener);
}

TEST_F(EventTest, RefusedRegistrationsLogTheFixAndChangeNothing) {
    std::vector<std::string> lines;
    // The observer writes into a local vector, so it is removed before the first ASSERT, which
    // could leave the test early.
    std::size_t observer = addLogObserver([&](std::string_view line) { lines.emplace_back(line); });
    KeyboardListener* listener = keyProbe("k");
    dispatcher.addEventListenerWithFixedPriority(listener, 1);

    // Four refusals follow, one log line each: the registered listener with another priority, the
    // same one on a node, priority 0, and a null node.
    dispatcher.addEventListenerWithFixedPriority(listener, 2);
    dispatcher.addEventListenerWithSceneGraphPriority(listener, addNode(scene));
    dispatcher.addEventListenerWithFixedPriority(keyProbe("zero"), 0);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("nowhere"), nullptr);
    removeLogObserver(observer);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("create a new listener, or remove it first"), std::string::npos);
    EXPECT_NE(lines[2].find("negative or positive priority"), std::string::npos);
    EXPECT_EQ(dispatcher.listenerCount(), 1u);
    // The single entry shows that the first registration still works and that the refused attempts
    // added no second call.
    pressBack();
    EXPECT_EQ(take(), (Calls{"k+6"}));
}

// --- Nodes that cannot be asked --------------------------------------------------------------

TEST_F(EventTest, ListenersOfPausedDetachedOrDisabledNodesAreSkipped) {
    Node* paused = addNode(scene);
    Node* removed = addNode(scene);
    // This node is never given a parent, so its listener is skipped both times.
    RefPtr<Node> detached = Node::create();
    Node* alive = addNode(scene);
    KeyboardListener* disabled = keyProbe("disabled");
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("paused"), paused);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("removed"), removed);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("detached"), detached.get());
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("alive"), alive);
    dispatcher.addEventListenerWithSceneGraphPriority(disabled, alive);

    // Holds the node while it has no parent, as it is added back further down.
    RefPtr<Node> keepRemoved(removed);
    paused->pause();
    removed->removeFromParent(false);  // no cleanup: its listener stays, paused
    disabled->setEnabled(false);
    pressBack();
    EXPECT_EQ(take(), (Calls{"alive+6"}));

    paused->resume();
    scene->addChild(removed);  // entering resumes it
    disabled->setEnabled(true);
    pressBack();
    // Adding removed again makes it the last sibling, so it is drawn on top and asked first, while
    // paused, the earliest sibling, is asked last. The two listeners on alive keep the order they
    // were registered in.
    EXPECT_EQ(take(), (Calls{"removed+6", "alive+6", "disabled+6", "paused+6"}));
}

TEST_F(EventTest, RemovedOrDestroyedNodeLeavesNoListenerBehind) {
    Node* cleaned = addNode(scene);
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("cleaned"), cleaned);
    dispatcher.addEventListenerWithSceneGraphPriority(touchProbe("cleaned", true), cleaned);
    Node* neverAdded = Node::create();
    dispatcher.addEventListenerWithSceneGraphPriority(keyProbe("neverAdded"), neverAdded);
    // Two listeners belong to cleaned and one to neverAdded, which shows that a node can take a
    // listener before it has a parent.
    ASSERT_EQ(dispatcher.listenerCount(), 3u);

    // Lets cleaned claim a touch first, so the removal also has to deal with a claim that is still
    // open.
    touch(TouchPhase::Began, 0, {1, 1});
    cleaned->removeFromParent();          // cleanup removes its listeners
    AutoreleasePool::instance().drain();  // and destroys both nodes
    EXPECT_EQ(dispatcher.listenerCount(), 0u);
    // The claim went with its listener, so the end of that touch reaches nobody.
    touch(TouchPhase::Ended);
    pressBack();
    EXPECT_EQ(take(), (Calls{"cleaned.began"}));
}

// --- The disabled dispatcher -----------------------------------------------------------------

TEST_F(EventTest, DisabledDispatcherDeliversNothingAndClaimsLapseSilently) {
    std::vector<Acceleration> tilts;
    dispatcher.addEventListenerWithFixedPriority(touchProbe("t", true), 1);
    dispatcher.addEventListenerWithFixedPriority(keyProbe("k"), 2);
    dispatcher.addEventListenerWithFixedPriority(
        AccelerationListener::create([&](const Acceleration& a) { tilts.push_back(a); }), 3);

    dispatcher.dispatchAcceleration(0.5f, -1, 0, 2.5);
    touch(TouchPhase::Began, 1);
    // Finger 1 is claimed at this point, and finger 2 goes down only while the dispatcher is
    // disabled.
    dispatcher.setEnabled(false);
    touch(TouchPhase::Moved, 1);
    touch(TouchPhase::Ended, 1);  // ends during the fade: no cancel either
    touch(TouchPhase::Began, 2);
    pressBack();
    dispatcher.dispatchAcceleration(1, 1, 1, 3);
    dispatcher.setEnabled(true);
    touch(TouchPhase::Ended, 2);  // began while disabled: nobody claimed it
    // Enabling the dispatcher again does not bring back the claim on finger 1, so this move is
    // dropped.
    touch(TouchPhase::Moved, 1);
    // A new touch shows that the listener is still registered and is asked again.
    touch(TouchPhase::Began, 3);

    // The two entries come from fingers 1 and 3. The key probe is missing because its only key was
    // pressed while the dispatcher was disabled.
    EXPECT_EQ(take(), (Calls{"t.began", "t.began"}));
    // Only the sample sent before disabling arrived. The one stamped 3 was dropped, not kept for
    // later.
    ASSERT_EQ(tilts.size(), 1u);
    EXPECT_EQ(tilts[0].x, 0.5f);
    EXPECT_EQ(tilts[0].y, -1.0f);
    EXPECT_EQ(tilts[0].timestamp, 2.5);
}
