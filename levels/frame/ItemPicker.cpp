// The paged item picker: building the pictures, opening and closing the column, paging and
// finding the tapped item.
#include "levels/frame/ItemPicker.h"

#include "engine/scene/Sprite.h"
#include "toolkit/Animations.h"

namespace {

// Builds one sprite per item and category up front, then pages and switches category purely by
// showing and hiding them. build() comes first, attach() gives the sprites a parent, and open()
// shows the current page, which itemAt() searches through the visible sprites. The sprites lie in
// one flat list whose order build(), indexOf() and itemAt() must agree on.
void setShown(engine::Node* node, bool shown) {
    if (node)
        node->setVisible(shown);
}

bool shownAndContains(engine::Node* node, engine::Vec2 point) {
    return node && node->isVisible() && node->boundingBox().containsPoint(point);
}

}  // namespace

void ItemPicker::build(const ItemPickerConfig& config) {
    // A rebuild takes the old pictures off their parent before forgetting them; otherwise they
    // would stay on the stage.
    for (const auto& old : sprites_)
        old->removeFromParent();
    sprites_.clear();
    // Stored before anything else is worked out, because slotOf() and the names below read
    // config_.
    config_ = config;
    page_ = 0;
    category_ = 0;

    const int categories = categoryCount();
    for (int k = 0; k < config_.itemCount; ++k) {
        const int number = config_.firstNumber + k;
        // Categories run inside items. With 3 categories, item 2 of category 1 lands at 2 * 3 + 1
        // = 7.
        for (int c = 0; c < categories; ++c) {
            engine::Sprite* picture = engine::Sprite::create(pictureName(c, number));
            // Pages reuse the same places: with 6 slots, the eighth item (k = 7) sits in slot 7 %
            // 6 = 1. Without slots the pictures are left unplaced.
            if (!config_.slots.empty())
                picture->setPosition(config_.slots[static_cast<std::size_t>(slotOf(number))]);
            picture->setTag(number);
            picture->setVisible(false);
            sprites_.emplace_back(picture);
        }
    }
}

void ItemPicker::setFrame(engine::Node* grid, engine::Node* up, engine::Node* down) {
    grid_ = grid;
    up_ = up;
    down_ = down;
}

void ItemPicker::attach(engine::Node* parent, int zOrder) {
    if (!parent)
        return;
    for (const auto& picture : sprites_) {
        if (picture->parent())
            picture->removeFromParent();
        parent->addChild(picture.get(), zOrder);
    }
}

// Keeps the current page when the category changes. An unknown category shows the frame with no
// pictures.
void ItemPicker::open(int category) {
    category_ = category;
    setShown(grid_, true);
    setShown(up_, true);
    setShown(down_, true);
    hideItems();
    if (category < 0 || category >= categoryCount())
        return;
    const int perPage = slotsPerPage();
    // The last page may be part empty: with 8 items and 6 slots, page 1 asks for items 6 to 11,
    // and sprite() returns null for the last four, which setShown() skips.
    for (int slot = 0; slot < perPage; ++slot)
        setShown(sprite(category, config_.firstNumber + page_ * perPage + slot), true);
}

void ItemPicker::close() {
    hideFrame();
    hideItems();
}

void ItemPicker::hideItems() {
    for (const auto& picture : sprites_)
        picture->setVisible(false);
}

void ItemPicker::hideFrame() {
    setShown(grid_, false);
    setShown(up_, false);
    setShown(down_, false);
}

bool ItemPicker::isFrameShown() const {
    return grid_ && grid_->isVisible();
}

// Changes the page number alone; the new page's pictures appear at the next open(). A hidden arrow
// takes no taps.
bool ItemPicker::turnPage(engine::Vec2 point) {
    if (shownAndContains(up_, point)) {
        setPage(page_ + 1);
        return true;
    }
    if (shownAndContains(down_, point)) {
        setPage(page_ - 1);
        return true;
    }
    return false;
}

std::optional<PickedItem> ItemPicker::itemAt(engine::Vec2 point) const {
    const int categories = categoryCount();
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        engine::Sprite* picture = sprites_[i].get();
        if (!picture->isVisible() || !hits(picture, point))
            continue;
        // Undoes the order of build(): with 3 categories, position 7 gives item 7 / 3 = 2 and
        // category 7 % 3 = 1. A sprite exists only if there is a category, so the divisor is not
        // zero here.
        const int k = static_cast<int>(i) / categories;
        return PickedItem{static_cast<int>(i) % categories, config_.firstNumber + k, picture};
    }
    return std::nullopt;
}

void ItemPicker::setPage(int page) {
    const int pages = pageCount();
    // Wraps both ways. C++ keeps the sign in %, hence the added `pages`: with 3 pages, -1 becomes
    // 2 and 3 becomes 0.
    page_ = ((page % pages) + pages) % pages;
}

int ItemPicker::pageCount() const {
    const int perPage = slotsPerPage();
    // Rounds up, so 8 items in 6 slots make 13 / 6 = 2 pages. No items would give 0, which is
    // raised to 1 so that setPage() can divide by it.
    const int pages = (config_.itemCount + perPage - 1) / perPage;
    return pages > 0 ? pages : 1;
}

engine::Sprite* ItemPicker::sprite(int category, int number) const {
    const int index = indexOf(category, number);
    return index < 0 ? nullptr : sprites_[static_cast<std::size_t>(index)].get();
}

int ItemPicker::pageOf(int number) const {
    return (number - config_.firstNumber) / slotsPerPage();
}

int ItemPicker::slotOf(int number) const {
    return (number - config_.firstNumber) % slotsPerPage();
}

std::string ItemPicker::pictureName(int category, int number) const {
    if (category < 0 || category >= categoryCount())
        return {};
    // Nothing is put between folder and number, so a folder entry must end in its own separator.
    return config_.folders[static_cast<std::size_t>(category)] + std::to_string(number) + ".png";
}

int ItemPicker::slotsPerPage() const {
    return config_.slots.empty() ? 1 : static_cast<int>(config_.slots.size());
}

bool ItemPicker::hits(engine::Sprite* picture, engine::Vec2 point) const {
    if (config_.hitTest == ItemPickerConfig::HitTest::OwnBox)
        return picture->boundingBox().containsPoint(point);
    engine::Node* panel = picture->parent();
    // A picture without a parent, or in a hidden panel, is never hit, even if its own visible flag
    // is still set.
    return panel && panel->isVisible() &&
           Animations::getChildRect(panel, picture).containsPoint(point);
}

int ItemPicker::indexOf(int category, int number) const {
    const int k = number - config_.firstNumber;
    if (category < 0 || category >= categoryCount() || k < 0 || k >= config_.itemCount)
        return -1;
    return k * categoryCount() + category;
}
