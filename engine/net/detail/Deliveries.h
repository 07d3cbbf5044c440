// The answers a web client or downloader hands back, in order, inside the director's frame.
//
// What was refused before it started goes out at the next frame, ahead of what the back end
// finished since; what comes in while the app is in the background waits for the first frame
// back; and a cancel drops everything gathered before it, even halfway through handing it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Director.h"

namespace engine::net::detail {

template <class Item>
class Deliveries {
public:
    void refuse(Item item) { refused_.push_back(std::move(item)); }

    // Drops every item not handed out yet, also those of a frame being handed out right now.
    void clear() {
        ++generation_;
        refused_.clear();
        held_.clear();
    }

    bool empty() const { return refused_.empty() && held_.empty(); }
    const std::vector<Item>& refused() const { return refused_; }
    const std::vector<Item>& held() const { return held_; }

    // One frame: `gather(ready)` appends what the back end has for this frame, then each item
    // goes to `hand(item)` unless the app is in the background. A handed item's callback may
    // cancel, start more or destroy the owner, so the caller keeps itself alive meanwhile.
    template <class Gather, class Hand>
    void pump(Gather&& gather, Hand&& hand) {
        std::vector<Item> ready;
        ready.swap(held_);
        for (Item& item : refused_)
            ready.push_back(std::move(item));
        refused_.clear();
        gather(ready);
        if (Director::instance().isInBackground()) {
            held_ = std::move(ready);
            return;
        }
        const std::uint64_t startGeneration = generation_;
        for (Item& item : ready) {
            if (generation_ != startGeneration)
                break;
            hand(item);
        }
    }

private:
    std::vector<Item> refused_;  // failed before they started
    std::vector<Item> held_;     // came in the background
    std::uint64_t generation_ = 0;
};

}  // namespace engine::net::detail
