// The level table, filled by the levels' own registrations.
#include "app/LevelRegistry.h"

#include <array>

namespace {

// Keeps the levels in one table indexed by level number, so slot 0 stays empty; it is a
// function-local static so that registrations made during static initialisation find it built,
// whatever order the source files initialise in.
std::array<LevelEntry, 11>& table() {
    static std::array<LevelEntry, 11> entries{};
    return entries;
}

}  // namespace

bool registerLevel(int number, const char* className, LevelSceneFactory factory) {
    if (number < 1 || number > 10 || !factory)
        return false;
    table()[static_cast<std::size_t>(number)] = {number, className, factory};
    return true;
}

const LevelEntry* findLevel(int number) {
    if (number < 1 || number > 10)
        return nullptr;
    const LevelEntry& entry = table()[static_cast<std::size_t>(number)];
    // A null factory marks a slot that no level has registered.
    return entry.createScene ? &entry : nullptr;
}

engine::Scene* createLevelScene(int number) {
    const LevelEntry* entry = findLevel(number);
    return entry ? entry->createScene() : nullptr;
}
