// The shared item picker: where each item sits, which page the arrows show, and which picture a
// tap finds, in both hit-test forms.
#include "engine/scene/Sprite.h"
#include "game/ShellTestFixture.h"
#include "levels/frame/ItemPicker.h"

namespace {

// Slots run top to bottom, 100 apart. With three slots and six pictures to a category there are
// two pages: picture n sits in slot (n - 1) % 3 on page (n - 1) / 3, so picture 5 is in slot 1 of
// page 1.
const std::vector<engine::Vec2> kColumn = {{910, 490}, {910, 390}, {910, 290}};

class ItemPickerTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        layer = engine::Node::create();
        // The counted pointer keeps the layer alive for the whole test, while the tests themselves
        // reach it through the raw one.
        holder = layer;
        grid = arrow("itemsGrid", {893, 320}, {120, 400});
        up = arrow("up", {893, 560}, {60, 40});
        down = arrow("down", {893, 80}, {60, 40});
        ItemPickerConfig config;
        // A category is the index into this list, so 0 is the lipstick folder and 1 the lens
        // folder.
        config.folders = {"makeUp/smallLipstick/", "makeUp/smalllens/"};
        config.slots = kColumn;
        picker.build(config);
        picker.setFrame(grid, up, down);
        // The 2 is the z-order the pictures get on the layer, which the first test reads back.
        picker.attach(layer, 2);
    }

    // Makes any of the three frame nodes, the grid as well as the arrows. They start hidden, so a
    // test that sees one knows open() showed it. The anchor in the middle centres the box on `at`:
    // the up arrow covers x 863 to 923 and y 540 to 580.
    engine::Node* arrow(const std::string& name, engine::Vec2 at, engine::Size size) {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        node->setContentSize(size);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(at);
        node->setVisible(false);
        layer->addChild(node);
        return node;
    }

    // The numbers of the shown pictures of `category`.
    std::vector<int> shown(int category) const {
        std::vector<int> numbers;
        // Each of the numbers 1 to 6 is looked up without a null check, so this works only for a
        // category whose pictures start at 1 and reach 6, as in SetUp's configuration.
        for (int n = 1; n <= 6; ++n)
            if (picker.sprite(category, n)->isVisible())
                numbers.push_back(n);
        return numbers;
    }

    engine::RefPtr<engine::Node> holder;
    engine::Node* layer = nullptr;
    engine::Node* grid = nullptr;
    engine::Node* up = nullptr;
    engine::Node* down = nullptr;
    ItemPicker picker;
};

}  // namespace

TEST_F(ItemPickerTest, MakesEveryPictureOnceHiddenInItsSlotOnTheParent) {
    // The three frame nodes, then two categories of six pictures.
    EXPECT_EQ(layer->childCount(), 3u + 12u);
    for (int c = 0; c < 2; ++c) {
        for (int n = 1; n <= 6; ++n) {
            engine::Sprite* item = picker.sprite(c, n);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->parent(), layer);
            EXPECT_EQ(item->localZOrder(), 2);
            EXPECT_EQ(item->tag(), n);
            EXPECT_FALSE(item->isVisible());
            // For n = 5 the slot is (5 - 1) % 3 = 1, at {910, 390}; both pages share the same
            // three places.
            EXPECT_EQ(item->position(), kColumn[static_cast<std::size_t>((n - 1) % 3)]);
        }
    }
    EXPECT_EQ(picker.sprite(1, 4)->pictureName(), "makeUp/smalllens/4.png");
    // A lookup outside the pictures answers null: category 2 is past the two folders, 7 is past
    // the last number and 0 comes before the first.
    EXPECT_EQ(picker.sprite(2, 1), nullptr);
    EXPECT_EQ(picker.sprite(0, 7), nullptr);
    EXPECT_EQ(picker.sprite(0, 0), nullptr);
}

TEST_F(ItemPickerTest, OpenShowsTheFrameAndOnlyThePageOfThatCategory) {
    picker.open(1);
    EXPECT_TRUE(grid->isVisible() && up->isVisible() && down->isVisible());
    EXPECT_EQ(shown(1), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(shown(0).empty());

    // The page is set while category 1 is still open. Opening category 0 then uses that page and
    // also hides the other category, with no close() in between.
    picker.setPage(1);
    picker.open(0);
    EXPECT_EQ(shown(0), (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(shown(1).empty());
    EXPECT_EQ(picker.sprite(0, 4)->position(), kColumn[0]);  // item 4 starts page 1 in slot 0

    picker.close();
    EXPECT_FALSE(grid->isVisible() || up->isVisible() || down->isVisible());
    EXPECT_TRUE(shown(0).empty());

    picker.open(5);  // no such category: the frame alone
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(shown(0).empty() && shown(1).empty());
}

TEST_F(ItemPickerTest, EitherArrowTogglesBetweenTheTwoPagesWhileShown) {
    struct Case {
        int from;
        engine::Vec2 tap;
        int to;
    };
    // With only two pages the direction cannot be seen: from page 0, one step forward and one step
    // back both end on page 1. The three-page test below tells them apart.
    const Case cases[] = {
        {0, {893, 560}, 1},
        {1, {893, 560}, 0},
        {0, {893, 80}, 1},
        {1, {893, 80}, 0},
    };
    picker.open(0);
    for (const Case& c : cases) {
        picker.setPage(c.from);
        EXPECT_TRUE(picker.turnPage(c.tap));
        EXPECT_EQ(picker.page(), c.to);
    }
    // This point lies left of both arrow boxes, so the tap is reported as not taken.
    EXPECT_FALSE(picker.turnPage({700, 300}));

    // Hidden arrows are not hit: the tap falls through to whatever lies below.
    picker.close();
    // Starting from page 0 makes a wrongly accepted tap show up as page 1 in the last check.
    picker.setPage(0);
    EXPECT_FALSE(picker.turnPage({893, 560}));
    EXPECT_FALSE(picker.turnPage({893, 80}));
    EXPECT_EQ(picker.page(), 0);
}

TEST_F(ItemPickerTest, ThreePagesWrapEachWay) {
    ItemPickerConfig config;
    config.folders = {"makeUp/smallLipstick/"};
    // Six pictures over two slots make three pages, the fewest on which forward and back differ.
    config.slots = {{100, 100}, {200, 100}};
    // A second build replaces the pictures but keeps the frame given in SetUp, so the same arrows
    // still turn pages. attach() is not called again, which is why the layer ends with its three
    // frame nodes alone.
    picker.build(config);
    picker.open(0);
    EXPECT_EQ(picker.pageCount(), 3);
    EXPECT_EQ(shown(0), (std::vector<int>{1, 2}));
    // The down arrow steps back, and from page 0 that wraps to the last page, 2. The up arrow
    // later steps forward from 2 to 0.
    picker.turnPage({893, 80});
    EXPECT_EQ(picker.page(), 2);
    picker.open(0);
    EXPECT_EQ(shown(0), (std::vector<int>{5, 6}));
    picker.turnPage({893, 560});
    EXPECT_EQ(picker.page(), 0);
    // The first build's pictures left the layer.
    EXPECT_EQ(layer->childCount(), 3u);
}

TEST_F(ItemPickerTest, ATapFindsOnlyAShownPicture) {
    // A known size, whatever the pictures are.
    for (int c = 0; c < 2; ++c)
        for (int n = 1; n <= 6; ++n)
            picker.sprite(c, n)->setContentSize({80, 80});

    EXPECT_FALSE(picker.itemAt(kColumn[0]));  // nothing open
    picker.setPage(1);
    picker.open(1);
    // The tap is 5 right of and 5 above slot 1, well inside an 80 by 80 picture. Slot 1 of page 1
    // holds number 3 + 1 + 1 = 5.
    auto hit = picker.itemAt({915, 395});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->category, 1);
    EXPECT_EQ(hit->number, 5);
    EXPECT_EQ(hit->sprite, picker.sprite(1, 5));
    EXPECT_FALSE(picker.itemAt({700, 395}));
}

TEST_F(ItemPickerTest, PicturesInsideAPanelAreTestedWithTheChildRectangle) {
    engine::Node* panel = engine::Node::create();
    panel->setPosition(300, 0);
    layer->addChild(panel);
    ItemPickerConfig config;
    config.folders = {"makeUp/smallBlushOn/"};
    // Numbers now run from 0 to 5, so picture n sits in slot n, and its tag and file name follow
    // the number, not the slot's place in a count from 1.
    config.firstNumber = 0;
    config.slots = {{60, 435}, {60, 373}, {64, 303}, {62, 222}, {60, 157}, {62, 61}};
    config.hitTest = ItemPickerConfig::HitTest::ChildRect;
    picker.build(config);
    // The panel serves as the frame and is also the pictures' parent. This picker has no arrows,
    // and six slots for six pictures give the single page that needs none.
    picker.setFrame(panel, nullptr, nullptr);
    picker.attach(panel, 3);
    for (int n = 0; n < 6; ++n)
        picker.sprite(0, n)->setContentSize({50, 50});

    picker.open(0);
    EXPECT_EQ(picker.pageCount(), 1);
    EXPECT_EQ(picker.sprite(0, 0)->tag(), 0);
    EXPECT_EQ(picker.sprite(0, 5)->pictureName(), "makeUp/smallBlushOn/5.png");
    // Slot 3 is {62, 222} in the panel, which stands 300 to the right, so on the layer it is at
    // {362, 222}, 2 points from this tap.
    auto hit = picker.itemAt({360, 222});  // layer space: the panel's offset applied
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->number, 3);
    EXPECT_FALSE(picker.itemAt({62, 222}));  // the panel's own space is not the layer's

    // Only the parent is hidden here; the pictures' own flags are left as open() set them, so the
    // hit test has to take the parent's visibility into account.
    panel->setVisible(false);
    EXPECT_FALSE(picker.itemAt({360, 222}));
}
