// Reporting of content errors.
#include "engine/base/ContentError.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

struct ContentErrorState {
    std::size_t count = 0;
    std::size_t nextHandle = 1;
    std::vector<std::pair<std::size_t, ContentErrorObserver>> observers;
};

ContentErrorState& state() {
    static ContentErrorState s;
    return s;
}

}  // namespace

void reportContentError(std::string_view kind, std::string_view detail) {
    ContentErrorState& s = state();
    ++s.count;
    ContentError error{std::string(kind), std::string(detail)};
    logLine("content error: " + error.kind + ": " + error.detail);
    auto observers = s.observers;
    for (auto& [handle, observer] : observers)
        observer(error);
}

std::size_t contentErrorCount() {
    return state().count;
}
void resetContentErrorCount() {
    state().count = 0;
}

std::size_t addContentErrorObserver(ContentErrorObserver observer) {
    ContentErrorState& s = state();
    std::size_t handle = s.nextHandle++;
    s.observers.emplace_back(handle, std::move(observer));
    return handle;
}

void removeContentErrorObserver(std::size_t handle) {
    auto& list = state().observers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == handle) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace engine
