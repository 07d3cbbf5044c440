// A list of observer callbacks with handles, safe to change while it is being notified.
//
// notify() walks a copy, so an observer may add or remove observers (itself included) while it
// is called; one removed meanwhile may still get the notification in progress.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;

    // Returns a handle for remove(); handles are never 0.
    std::size_t add(Observer observer) {
        std::size_t handle = next_++;
        observers_.emplace_back(handle, std::move(observer));
        return handle;
    }
    void remove(std::size_t handle) {
        std::erase_if(observers_, [&](const auto& o) { return o.first == handle; });
    }
    void notify(Args... args) const {
        auto copy = observers_;
        for (auto& [handle, observer] : copy)
            observer(args...);
    }
    bool empty() const { return observers_.empty(); }

private:
    std::size_t next_ = 1;
    std::vector<std::pair<std::size_t, Observer>> observers_;
};

}  // namespace engine
