// The scene file's button widget: touch events to its callback, the pressed picture, the
// states that claim no touch, and silence once its listener is gone.
#include <gtest/gtest.h>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/studio/Button.h"
#include "engine/studio/NodeSearch.h"
#include "engine/studio/SceneFile.h"
#include "tests/engine/StudioTestSupport.h"

using namespace engine;
using studio_test::StudioTest;

namespace {

// Loads the button of stage.csb into a running scene and sends it touches straight through the
// dispatcher, without any window input. Its callback records the event types in `events`, while a
// second listener counts the touches that get past the button, so a test can tell a claimed touch
// from an ignored one. The base SetUp has to run first, because it creates the scene and points
// the file lookup at the fixtures.
class ButtonTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        Node* stage = SceneFile::createNode("stage.csb");
        scene->addChild(stage);
        button = findChildAs<Button>(stage, "Button_1");  // box 150..250 by 75..125
        ASSERT_NE(button, nullptr);
        button->addTouchEventListener([this](Ref* sender, TouchEventType type) {
            EXPECT_EQ(sender, button);
            events.push_back(type);
        });
        // Counts in onTouchBegan alone and returns false, so it claims nothing and a whole touch
        // adds at most one to the count.
        auto* below = TouchListener::create();
        below->onTouchBegan = [this](Touch*) {
            ++passedThrough;
            return false;
        };
        dispatcher().addEventListenerWithFixedPriority(below, 1);
        frames(1);
    }

    static EventDispatcher& dispatcher() { return Director::instance().eventDispatcher(); }
    void touch(TouchPhase phase, Vec2 p) { dispatcher().dispatchTouch(phase, 0, p); }

    Button* button = nullptr;
    std::vector<TouchEventType> events;
    int passedThrough = 0;
};

using Type = TouchEventType;

TEST_F(ButtonTest, ReportsEachPhaseOfATouchAndShowsThePressedPicture) {
    touch(TouchPhase::Began, {160, 80});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->pictureName(), "buttonPressed.png");
    // The pressed picture is 80 x 40, yet the button keeps the 100 x 50 of its normal picture, so
    // its touch box does not shrink under the finger.
    EXPECT_EQ(button->contentSize(), (Size{100, 50}));
    touch(TouchPhase::Moved, {300, 80});  // off the button
    EXPECT_EQ(button->pictureName(), "button.png");
    touch(TouchPhase::Moved, {200, 100});
    touch(TouchPhase::Ended, {200, 100});
    EXPECT_EQ(events, (std::vector<Type>{Type::Began, Type::Moved, Type::Moved, Type::Ended}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(passedThrough, 0);  // claimed and swallowed

    events.clear();
    touch(TouchPhase::Began, {200, 100});
    // x 400 is beyond the right edge at 250: a release off the button arrives as Cancelled, not
    // Ended, just like a touch the system cancels.
    touch(TouchPhase::Ended, {400, 100});
    touch(TouchPhase::Began, {200, 100});
    touch(TouchPhase::Cancelled, {200, 100});
    EXPECT_EQ(events,
              (std::vector<Type>{Type::Began, Type::Cancelled, Type::Began, Type::Cancelled}));
}

TEST_F(ButtonTest, ClaimsNoTouchOutsideOrWhenItCannotBePressed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*arrange)(Button*);
        Vec2 point;
    };
    const Case cases[] = {
        {"outside its box", [](Button*) {}, {260, 100}},
        {"disabled", [](Button* b) { b->setEnabled(false); }, {200, 100}},
        {"not touch-enabled", [](Button* b) { b->setTouchEnabled(false); }, {200, 100}},
        {"its parent hidden", [](Button* b) { b->parent()->setVisible(false); }, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one button, so each starts from the pressable state; otherwise
        // "disabled" would still hold in the next case and hide what that one checks.
        button->setEnabled(true);
        button->setTouchEnabled(true);
        button->parent()->setVisible(true);
        c.arrange(button);
        events.clear();
        passedThrough = 0;
        touch(TouchPhase::Began, c.point);
        touch(TouchPhase::Ended, c.point);
        EXPECT_TRUE(events.empty());
        // Began reached the listener below, which shows that the button neither claimed nor
        // swallowed it.
        EXPECT_EQ(passedThrough, 1);
    }
}

TEST_F(ButtonTest, FallsSilentOnceAllListenersAreRemoved) {
    // This drops the counting listener as well, so passedThrough could prove nothing here.
    dispatcher().removeAllEventListeners();
    touch(TouchPhase::Began, {200, 100});
    touch(TouchPhase::Ended, {200, 100});
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, CallbackMayRemoveTheButton) {
    // Takes the place of the callback from SetUp: had both stayed, Began would be recorded twice.
    button->addTouchEventListener([this](Ref*, TouchEventType type) {
        events.push_back(type);
        button->removeFromParent();
    });
    touch(TouchPhase::Began, {200, 100});
    // The button left the scene during its own Began callback, so this phase must find nobody to
    // report to.
    touch(TouchPhase::Ended, {200, 100});
    frames(1);
    EXPECT_EQ(events, std::vector<Type>{Type::Began});
}

}  // namespace
