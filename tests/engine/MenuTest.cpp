// Menus and image menu items: activation on release, the pressed picture, moving off and back,
// menus and items that take no touch, transforms, and callbacks that tear the screen down.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ContentError.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30;

// Pictures written once for the whole suite, named by absolute path.
struct Pictures {
    // The three pictures differ in size, 100 by 50, 80 by 40 and 60 by 60, so an item's content
    // size tells which one it was taken from.
    std::string normal, pressed, other;
};

// Writes a PNG of one plain colour and answers its path. Only the size and the name matter to the
// tests.
std::string writePicture(const std::string& folder, const char* name, int w, int h) {
    std::string path = folder + "/" + name;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 80, 40, 255));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return path;
}

// The static is filled on the first call and kept, so later tests get the same paths without
// writing the files again.
const Pictures& pictures() {
    static const Pictures made = [] {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char folder[] = "/tmp/menutest-XXXXXX";
        std::string dir = mkdtemp(folder);
        return Pictures{writePicture(dir, "normal.png", 100, 50),
                        writePicture(dir, "pressed.png", 80, 40),
                        writePicture(dir, "other.png", 60, 60)};
    }();
    return made;
}

// Public: the case tables below reach in through a reference.
class MenuTest : public ::testing::Test {
public:
    void SetUp() override {
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        item = ImageMenuItem::create(pictures().normal, pictures().pressed, [this](Ref* sender) {
            // The sender is recorded before onActivate runs, because onActivate may destroy the
            // item and the menu.
            senders.push_back(sender);
            if (onActivate)
                onActivate();
        });
        item->setPosition(200, 100);  // box 150..250 by 75..125
        menu = Menu::create({item});
        layer->addChild(menu);
        // Sees whatever the menu lets through.
        auto* below = TouchListener::create();
        // Answers false, so it counts the touch without claiming it.
        below->onTouchBegan = [this](Touch*) {
            ++passedThrough;
            return false;
        };
        dispatcher.addEventListenerWithFixedPriority(below, 1);
        director.runWithScene(scene);
        // Runs one frame so that the scene is on stage before a test sends its first touch.
        director.mainLoop(kFrame);
    }
    // Resets the shared director, so that no scene or listener of this test reaches the next one.
    void TearDown() override { director.reset(); }

    void down(Vec2 p) { dispatcher.dispatchTouch(TouchPhase::Began, 0, p); }
    void move(Vec2 p) { dispatcher.dispatchTouch(TouchPhase::Moved, 0, p); }
    void up(Vec2 p) { dispatcher.dispatchTouch(TouchPhase::Ended, 0, p); }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }

    // Must stay above dispatcher: members are initialised in the order of declaration, and
    // dispatcher is taken from director.
    Director& director = Director::instance();
    EventDispatcher& dispatcher = director.eventDispatcher();
    // These are plain pointers that keep nothing alive; after a test removes the menu or replaces
    // the scene they may no longer be used.
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Menu* menu = nullptr;
    ImageMenuItem* item = nullptr;
    std::vector<Ref*> senders;
    // Empty unless a test sets it; the item's callback checks for that before calling.
    std::function<void()> onActivate;
    int passedThrough = 0;

    // The centre of the item; the point below lies outside its box in both directions.
    static constexpr Vec2 kOnItem{200, 100};
    static constexpr Vec2 kOffItem{400, 400};
};

}  // namespace

TEST_F(MenuTest, TapOnAnItemShowsThePressedPictureThenActivatesIt) {
    // With position and anchor at zero and no scaling, an item's position in the menu is also its
    // position on the screen.
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    EXPECT_EQ(menu->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(menu->contentSize(), director.visibleSize());
    // The size comes from the normal picture, not from the pressed one of 80 by 40.
    EXPECT_EQ(item->contentSize(), Size(100, 50));

    down(kOnItem);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->shownImage(), pictures().pressed);
    EXPECT_TRUE(senders.empty());

    up(kOnItem);
    EXPECT_EQ(senders, std::vector<Ref*>{item});
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->shownImage(), pictures().normal);
    EXPECT_EQ(passedThrough, 0);  // the claimed touch was swallowed

    tap(kOffItem);
    // The tap beside the item adds no activation and reaches the listener below instead.
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(passedThrough, 1);
}

TEST_F(MenuTest, ReleaseActivatesOnlyAnItemStillSelectedUnderTheFinger) {
    struct Case {
        const char* name;
        // Runs between press and release.
        std::function<void(MenuTest&)> whilePressed;
        bool activates;
    };
    const Case cases[] = {
        {"nothing happens", [](MenuTest&) {}, true},
        {"moving off", [](MenuTest& t) { t.move(kOffItem); }, false},
        {"moving off and back on",
         [](MenuTest& t) {
             t.move(kOffItem);
             EXPECT_FALSE(t.item->isSelected());
             EXPECT_EQ(t.item->shownImage(), pictures().normal);
             // Away from the centre but within 150..250 by 75..125, so coming back anywhere on the
             // item selects it again.
             t.move({160, 80});
             EXPECT_TRUE(t.item->isSelected());
         },
         true},
        {"the menu is disabled", [](MenuTest& t) { t.menu->setEnabled(false); }, false},
        {"the menu is hidden", [](MenuTest& t) { t.menu->setVisible(false); }, false},
        {"the item is disabled", [](MenuTest& t) { t.item->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left the menu or item disabled or hidden, so the starting state
        // is restored for each one.
        senders.clear();
        menu->setEnabled(true);
        menu->setVisible(true);
        item->setEnabled(true);
        down(kOnItem);
        c.whilePressed(*this);
        // The release is on the item in every case, even after moving off. What counts is whether
        // the item is still selected, and a release does not select it again.
        up(kOnItem);
        EXPECT_EQ(senders.size(), c.activates ? 1u : 0u);
        EXPECT_FALSE(item->isSelected());
    }
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutActivating) {
    down(kOnItem);
    // The point is on the item, where a release would activate it, so only the phase makes the
    // difference.
    dispatcher.dispatchTouch(TouchPhase::Cancelled, 0, kOnItem);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(senders.empty());
    tap(kOnItem);  // the menu takes the next touch again
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(MenuTest, UntouchableMenuOrItemLetsTheTouchThrough) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&, bool)> make;  // false: make it untouchable; true: undo
    };
    const Case cases[] = {
        {"disabled menu", [](MenuTest& t, bool on) { t.menu->setEnabled(on); }},
        {"invisible menu", [](MenuTest& t, bool on) { t.menu->setVisible(on); }},
        {"invisible parent", [](MenuTest& t, bool on) { t.layer->setVisible(on); }},
        {"disabled item", [](MenuTest& t, bool on) { t.item->setEnabled(on); }},
        {"invisible item", [](MenuTest& t, bool on) { t.item->setVisible(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        passedThrough = 0;
        // The first tap must pass through; after the undo the same tap must activate. That shows
        // the setting alone was the cause and that it leaves nothing behind.
        c.make(*this, false);
        tap(kOnItem);
        EXPECT_TRUE(senders.empty());
        EXPECT_EQ(passedThrough, 1);
        c.make(*this, true);
        tap(kOnItem);
        EXPECT_EQ(senders.size(), 1u);
    }
}

TEST_F(MenuTest, HitTestFollowsTheTransformOfTheMenusParents) {
    layer->setPosition(100, 0);
    // Each edge is doubled and then moved by 100 across: 150 * 2 + 100 = 400 and 250 * 2 + 100 =
    // 600; upwards 75 and 125 become 150 and 250.
    layer->setScale(2);  // the item's box lands on 400..600 by 150..250
    // The item's old centre at 200,100 is now outside the box, so a test that ignored the parents
    // would activate here.
    tap(kOnItem);
    EXPECT_TRUE(senders.empty());
    tap({590, 240});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(MenuTest, SecondFingerIsNotClaimedWhileOneIsTracked) {
    // Finger 1 is claimed by the menu. Finger 2 lands on the same item but goes on to the listener
    // below, and lifting it must not release the item for finger 1.
    dispatcher.dispatchTouch(TouchPhase::Began, 1, kOnItem);
    dispatcher.dispatchTouch(TouchPhase::Began, 2, kOnItem);
    EXPECT_EQ(passedThrough, 1);
    dispatcher.dispatchTouch(TouchPhase::Ended, 2, kOnItem);
    EXPECT_TRUE(senders.empty());
    dispatcher.dispatchTouch(TouchPhase::Ended, 1, kOnItem);
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(MenuTest, MenuRemovedWithCleanupAndAddedAgainListensAgain) {
    // Removal may drop the last reference, so this one keeps the menu alive until it is added
    // again.
    RefPtr<Menu> keep(menu);
    menu->removeFromParent();
    // A menu outside the scene must not react, even though it still exists.
    tap(kOnItem);
    EXPECT_TRUE(senders.empty());
    layer->addChild(menu);
    tap(kOnItem);
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(MenuTest, CallbackMayTearDownTheMenuOrTheScene) {
    struct Case {
        const char* name;
        std::function<void(MenuTest&)> callback;
    };
    const Case cases[] = {
        {"removes the menu",
         [](MenuTest& t) {
             t.menu->removeFromParent();
             // Draining inside the callback destroys the objects while the touch that led here is
             // still being handled, so nothing may use them once the callback returns.
             AutoreleasePool::instance().drain();  // the menu and item are gone now
         }},
        {"removes all listeners and fades to another scene",
         [](MenuTest& t) {
             t.dispatcher.removeAllEventListeners();
             t.director.replaceScene(Scene::create(), 0.5f);
         }},
        {"replaces the scene at once",
         [](MenuTest& t) {
             t.director.replaceScene(Scene::create());
             t.director.mainLoop(kFrame);  // the old scene, menu and item are gone now
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case destroys the screen, so it is built anew. The first TearDown pairs with the
        // SetUp that the framework ran, and the framework's own TearDown pairs with the last SetUp
        // here.
        TearDown();
        SetUp();
        // SetUp does not clear the list, so activations of the case before would be counted again.
        senders.clear();
        onActivate = [this, &c] { c.callback(*this); };
        tap(kOnItem);
        EXPECT_EQ(senders.size(), 1u);
        // 30 frames make one second, enough for the half-second fade to end and the old scene to
        // go.
        for (int i = 0; i < 30; ++i)
            director.mainLoop(kFrame);
        // Nothing may answer where the item used to be. Only the size of senders is compared,
        // since the item it points to may be gone.
        tap(kOnItem);
        EXPECT_EQ(senders.size(), 1u);
    }
}

TEST_F(MenuTest, PicturesSwapByNameAndTheSizeFollowsTheNormalOne) {
    item->setNormalImage(pictures().other);
    EXPECT_EQ(item->contentSize(), Size(60, 60));
    EXPECT_EQ(item->normalImage(), pictures().other);
    // Both pictures sit centred on the item.
    EXPECT_EQ(item->selectedSprite()->position(), Vec2(30, 30));
    item->setSelectedImage(pictures().normal);
    EXPECT_EQ(item->selectedImage(), pictures().normal);
    // Called directly, without a touch, to show the pressed state alone.
    item->selected();
    EXPECT_EQ(item->shownImage(), pictures().normal);

    // Without a pressed picture the normal one shows while pressed.
    auto* plain = ImageMenuItem::create(pictures().other, "", nullptr);
    plain->selected();
    EXPECT_EQ(plain->shownImage(), pictures().other);
    // The callback given was null, so activating must do nothing rather than call it.
    plain->activate();  // no callback: nothing to do
}

TEST_F(MenuTest, MissingPictureIsAQuietContentErrorAndLeavesAnEmptyItem) {
    // The counter is shared by the whole process, so only its growth is compared.
    std::size_t before = contentErrorCount();
    auto* broken = ImageMenuItem::create("no/such/picture.png", "", nullptr);
    // The item is made despite the error, so a caller need not expect null for a missing picture.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(contentErrorCount(), before + 1);
    EXPECT_EQ(broken->contentSize(), Size(0, 0));
    // With a size of 0 by 0 the broken item has no area to hit, and the good item beside it must
    // still work.
    menu->addChild(broken);
    tap(kOnItem);
    EXPECT_EQ(senders.size(), 1u);
}
