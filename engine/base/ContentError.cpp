// Reporting of content errors.
#include "engine/base/ContentError.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ObserverList.h"

namespace engine {

namespace {

// Keeps one process-wide count and observer list, created on first use, which every function here
// reaches through `state()`. A report raises the count, logs, then notifies.
struct ContentErrorState {
    std::size_t count = 0;
    ObserverList<const ContentError&> observers;
};

ContentErrorState& state() {
    static ContentErrorState s;
    return s;
}

}  // namespace

void reportContentError(std::string_view kind, std::string_view detail) {
    ContentErrorState& s = state();
    ++s.count;
    // Copies both views, so the error owns its text while observers run.
    ContentError error{std::string(kind), std::string(detail)};
    logLine("content error: " + error.kind + ": " + error.detail);
    s.observers.notify(error);
}

std::size_t contentErrorCount() {
    return state().count;
}
void resetContentErrorCount() {
    // Only the count restarts; observers stay registered.
    state().count = 0;
}

std::size_t addContentErrorObserver(ContentErrorObserver observer) {
    return state().observers.add(std::move(observer));
}

void removeContentErrorObserver(std::size_t handle) {
    state().observers.remove(handle);
}

}  // namespace engine
