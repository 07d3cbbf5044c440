// The item picker of the dressing levels: small item pictures per category, shown a page of
// slots at a time beside an optional grid frame with "up" and "down" arrows.
//
// How a level uses it:
//
//   ItemPickerConfig config;
//   config.folders = {"makeUp/smallLipstick/", "makeUp/smalllens/"};  // picture: folder + n +
//   ".png" config.slots = {{910, 490}, {910, 390}, {910, 290}};              // one page = these
//   slots picker.build(config);            // set-up: every picture made once, in its slot, hidden
//   picker.setFrame(grid, up, down); // the scene file's column frame and arrows (any may be null)
//   picker.attach(layer, 2);         // entering: the pictures join the layer at z-order 2
//   picker.open(category);           // a category button: frame shown, that category's page
//   if (picker.turnPage(p)) ...      // an arrow: the page changed; refresh, do not claim the touch
//   if (auto item = picker.itemAt(p)) { picker.close(); /* the level flies item->number */ }
//
// Item n (counted from the config's first number) lies on page (n - first) / slots and in slot
// (n - first) mod slots. With two pages "up" and "down" both toggle the page. The picker owns
// no flight, sound or flag: the level does those with what itemAt answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

struct ItemPickerConfig {
    // How a tap point is compared with an item picture.
    enum class HitTest {
        // The picture's own bounding box, in its parent's space (pictures on the layer).
        OwnBox,
        // Animations::getChildRect(parent, picture), in the parent's parent's space (pictures
        // inside a panel node on the layer); the panel must be visible too.
        ChildRect,
    };

    // One folder prefix per category; item n of category c shows folders[c] + n + ".png".
    std::vector<std::string> folders;
    // Items per category.
    int itemCount = 6;
    // The number of the first item, in file names and tags (most levels count from 1).
    int firstNumber = 1;
    // Slot positions (in the parent's space) of one page; a page holds slots.size() items.
    std::vector<engine::Vec2> slots;
    HitTest hitTest = HitTest::OwnBox;
};

// What a tap on a shown item picture hit.
struct PickedItem {
    int category = 0;
    int number = 0;  // as in the file name
    engine::Sprite* sprite = nullptr;
};

class ItemPicker {
public:
    // Makes every item picture from the config (a missing picture is a content error and gives
    // an empty sprite), placed in its slot, hidden, tagged with its number, kept until attached.
    // Pictures are made item by item, each item in category order. A second build replaces
    // the first (the earlier pictures leave their parent).
    void build(const ItemPickerConfig& config);
    // The column's frame nodes, shown by open() and hidden by close(); any may be null.
    void setFrame(engine::Node* grid, engine::Node* up, engine::Node* down);
    // Adds every picture to `parent` at `zOrder`. Nothing without a parent.
    void attach(engine::Node* parent, int zOrder);

    // Shows the frame and the current page of `category`, every other picture hidden. A
    // category out of range shows the frame and no picture.
    void open(int category);
    // Hides the frame and every picture.
    void close();
    // Hides every picture; the frame stays as it is.
    void hideItems();
    // Hides the frame nodes only (a level does this on entering).
    void hideFrame();
    // Whether the frame's grid is shown (false without one).
    bool isFrameShown() const;

    // An arrow tap: when "up" is shown and its box (in its parent's space) contains `point`,
    // the page goes forward; else when "down" is shown and contains it, the page goes back;
    // both wrap. Answers whether an arrow was hit. The shown pictures are not refreshed: the
    // caller reopens its category (levels do more than open() there).
    bool turnPage(engine::Vec2 point);

    // The first shown item picture (item by item, each in category order) whose box contains
    // `point`, or nothing.
    std::optional<PickedItem> itemAt(engine::Vec2 point) const;

    int page() const { return page_; }
    // Sets the page, wrapped into 0 .. pageCount() - 1.
    void setPage(int page);
    // Pages per category: itemCount / slots, rounded up; at least 1.
    int pageCount() const;
    int categoryCount() const { return static_cast<int>(config_.folders.size()); }
    // The category last opened (0 before any).
    int openCategory() const { return category_; }

    // Item `number`'s picture of `category`, or null when out of range.
    engine::Sprite* sprite(int category, int number) const;
    // The page and slot of item `number`.
    int pageOf(int number) const;
    int slotOf(int number) const;
    // The small picture's file name of item `number` of `category` ("" out of range).
    std::string pictureName(int category, int number) const;

private:
    int slotsPerPage() const;
    bool hits(engine::Sprite* picture, engine::Vec2 point) const;
    // Index into sprites_ of an item, or -1.
    int indexOf(int category, int number) const;

    ItemPickerConfig config_;
    // Item-major: the pictures of item k are at k * categories .. + categories - 1.
    std::vector<engine::RefPtr<engine::Sprite>> sprites_;
    engine::Node* grid_ = nullptr;  // owned by the node tree, like the arrows
    engine::Node* up_ = nullptr;
    engine::Node* down_ = nullptr;
    int page_ = 0;
    int category_ = 0;
};
