// Noting the start of a recorded session and what it changed.
#include "host/SessionStart.h"

#include "engine/io/KeyValueStore.h"

namespace host {

void SessionStart::note() {
    if (noted_)
        return;
    noted_ = true;
    values_ = engine::KeyValueStore::instance().entries();
}

std::vector<std::pair<std::string, engine::Value>> SessionStart::changedKeys() {
    note();
    std::vector<std::pair<std::string, engine::Value>> changed;
    for (auto& [key, value] : engine::KeyValueStore::instance().entries()) {
        auto before = values_.find(key);
        if (before == values_.end() || !(before->second == value))
            changed.emplace_back(key, value);
    }
    return changed;
}

}  // namespace host
