// The message bridge: outgoing messages, incoming replies and their handlers, and the
// conversions between engine values and JSON.
#include <jansson.h>

#include <algorithm>

#include "ads/NDKHelper.h"
#include "ads/SendMessageWithParams.h"
#include "game/ShellTestFixture.h"

namespace {

// A handler that counts its calls and keeps the last parameters.
struct Probe {
    int calls = 0;
    engine::Value last;
    bool hadParams = false;
    // The handler holds a pointer to this probe, so the probe must stay where it is and outlive
    // every reply that can still reach the handler.
    NDKSelector selector() {
        return [this](engine::Node*, const engine::Value* data) {
            ++calls;
            hadParams = data != nullptr;
            last = data ? *data : engine::Value();
        };
    }
};

}  // namespace

class Bridge : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        runFirstScene(engine::Scene::create());
        target = engine::Node::create();
        // A reply's handler runs as an action on its target, so the target is put in the running
        // scene, where frames step it.
        engine::Director::instance().runningScene()->addChild(target);
    }
    engine::Node* target = nullptr;
};

TEST_F(Bridge, OutgoingMessagesCarryNameAndConvertedParameters) {
    engine::Value params;
    params.dict().set("bundleid", "loadADMob");
    params.dict().set("count", 3);  // a number is left out
    params.dict().set("list", engine::ValueArray{"a", 2.5, "\xc3\xa9"});
    SendMessageWithParams("showAd", nullptr);
    SendMessageWithParams("loadAdMobBanner", &params);
    SendMessageWithParams("", &params);         // an empty name sends nothing
    SendMessageWithParams("bad\xff", nullptr);  // neither does one that is not UTF-8
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], R"({"calling_method_name":"showAd"})");
    EXPECT_EQ(sent_[1], R"({"calling_method_name":"loadAdMobBanner","calling_method_params":)"
                        R"({"bundleid":"loadADMob","list":["a","\u00E9"]}})");
}

TEST_F(Bridge, ReplyRunsTheFirstMatchingHandlerOnItsTargetAtTheNextStep) {
    Probe first, second, other;
    // Two handlers share the name "done": the order of adding decides, and only the earlier one is
    // called.
    NDKHelper::AddSelector("g", "other", other.selector(), target);
    NDKHelper::AddSelector("g", "done", first.selector(), target);
    NDKHelper::AddSelector("g", "done", second.selector(), target);

    reply(
        R"({"calling_method_name":"done","calling_method_params":{"n":5,"r":2.5,"third":0.3333333333,"t":true,"f":false,"z":null,"a":[1,"x",null]}})");
    EXPECT_EQ(first.calls, 0);  // not before the target's next action step
    frames(1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(other.calls, 0);
    // Each scalar arrives as text: reals with up to six significant digits, so 0.3333333333
    // becomes 0.333333 while 2.5 stays 2.5, and true and false as 1 and 0. A null is left out,
    // both of the object and of the list.
    engine::ValueDict expected;
    expected.set("n", "5");
    expected.set("r", "2.5");
    expected.set("third", "0.333333");
    expected.set("t", "1");
    expected.set("f", "0");
    expected.set("a", engine::ValueArray{"1", "x"});
    EXPECT_EQ(first.last, engine::Value(expected));

    // The handler stays registered after a call, so the same name works again; a message without
    // parameters hands it a null pointer.
    reply(R"({"calling_method_name":"done"})");
    frames(1);
    EXPECT_EQ(first.calls, 2);
    EXPECT_FALSE(first.hadParams);
}

TEST_F(Bridge, RepliesThatNameNoHandlerOrAreNotJsonChangeNothing) {
    Probe probe;
    NDKHelper::AddSelector("g", "done", probe.selector(), target);
    std::size_t writes = 0;
    // The observer refers to the local count, so it has to be removed before the test returns.
    std::size_t handle =
        store().addWriteObserver([&](const std::string&, const engine::Value&) { ++writes; });

    testing::internal::CaptureStderr();
    reply("not json at all");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.rfind("error: on line 1: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);

    // Well-formed JSON that must still reach nobody: an unknown name, a name that is a number, no
    // name at all, and a list at the top.
    reply(R"({"calling_method_name":"unknown","calling_method_params":{"bundleid":"50"}})");
    reply(R"({"calling_method_name":5})");
    reply(R"({"calling_method_params":{"bundleid":"50"}})");
    reply("[1, 2]");
    frames(2);

    store().removeWriteObserver(handle);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(writes, 0u);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(NDKHelper::selectors().size(), 1u);
}

TEST_F(Bridge, ReplyToADestroyedScreenDoesNothing) {
    Probe probe;
    engine::Node* gone = engine::Node::create();
    engine::Director::instance().runningScene()->addChild(gone);
    NDKHelper::AddSelector("g", "done", probe.selector(), gone);
    gone->removeFromParent();
    // After this frame the node no longer exists, so the reply below must not touch it through its
    // handler.
    frames(1);  // released

    reply(R"({"calling_method_name":"done"})");
    frames(1);
    EXPECT_EQ(probe.calls, 0);

    // A target that goes between the reply and its step is not called either.
    engine::Node* leaving = engine::Node::create();
    engine::Director::instance().runningScene()->addChild(leaving);
    NDKHelper::AddSelector("h", "late", probe.selector(), leaving);
    reply(R"({"calling_method_name":"late"})");
    // The reply has already matched and its action waits for the next step, so the removal has to
    // take that pending call with it.
    leaving->removeFromParent();
    frames(2);
    EXPECT_EQ(probe.calls, 0);
}

TEST_F(Bridge, BannerSizeReplyStoresTheHeightAndHidesTheBannerInsteadOfCallingTheHandler) {
    struct Case {
        const char* params;
        int height;
    };
    const Case cases[] = {
        {R"({"bundleid":"100"})", 100},
        {R"({"bundleid":"64px"})", 64},                 // non-digits end the number
        {R"({"bundleid":100})", 100},                   // a plain number is taken as it is
        {R"({"bundleid":"99999999999"})", 2147483647},  // no wrap-round
    };
    engine::Director::instance().displayView()->setFrameSize({960, 640});
    for (const Case& c : cases) {
        Probe probe;
        // The handler of the case before points to a Probe that has gone out of scope, so it is
        // dropped before a reply can call it.
        clearSelectors();
        // Registered to show that it is passed over: the reply is dealt with on the native side
        // although a handler of that name exists.
        NDKHelper::AddSelector("bannerSel", "returnFromBanner", probe.selector(), target);
        sent_.clear();
        store().setBool("scaleY", false);
        store().setInt("adData", 0);

        reply(std::string(R"({"calling_method_name":"returnFromBanner","calling_method_params":)") +
              c.params + "}");
        frames(1);

        EXPECT_EQ(store().intForKey("adData"), c.height) << c.params;
        EXPECT_TRUE(store().boolForKey("scaleY")) << c.params;
        EXPECT_EQ(sentNames(), std::vector<std::string>{"hideAd"}) << c.params;
        EXPECT_EQ(probe.calls, 0) << c.params;
    }
    EXPECT_TRUE(wasLogged("device scene height 640"));
    EXPECT_TRUE(wasLogged("breaked here"));
}

TEST_F(Bridge, RemovingAGroupRemovesAllOfItAndKeepsTheOthersInOrder) {
    Probe probe;
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", probe.selector(), target);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", probe.selector(), target);
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", probe.selector(), target);
    NDKHelper::AddSelector("other", "x", probe.selector(), target);
    // The group's two handlers stand at 0 and 2 with another between them, so removal has to cope
    // with members that are not neighbours.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    ASSERT_EQ(NDKHelper::selectors().size(), 2u);
    EXPECT_EQ(NDKHelper::selectors()[0].getName(), "returnFromBanner");
    EXPECT_EQ(NDKHelper::selectors()[1].getName(), "x");

    // Removing by index moves the last handler into the gap.
    NDKHelper::AddSelector("more", "y", probe.selector(), target);
    // The list is returnFromBanner, x, y before this; y fills the gap at 0 and the order becomes
    // y, x, unlike after a group removal. Order matters because the first match is the one called.
    NDKHelper::RemoveAtIndex(0);
    EXPECT_EQ(NDKHelper::selectors()[0].getName(), "y");
    EXPECT_EQ(NDKHelper::selectors()[1].getName(), "x");
    NDKHelper::RemoveAtIndex(7);  // out of range: nothing
    EXPECT_EQ(NDKHelper::selectors().size(), 2u);
}
