// The stored values a recorded session is checked against: the store as it stood when the
// session's first event came, after the start scene (and, at launch, the splash) had written
// their start values. A replay writes those again itself, so checking them would only bury what
// the session changed under lines that break whenever a start value changes.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace host {

class SessionStart {
public:
    // Notes the store as it stands now; only the first call counts.
    void note();
    // The keys whose values differ from those noted, in key order (noting them first if that
    // has not been done, so that nothing is listed).
    std::vector<std::pair<std::string, engine::Value>> changedKeys();

private:
    bool noted_ = false;
    std::map<std::string, engine::Value> values_;
};

}  // namespace host
