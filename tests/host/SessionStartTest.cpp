// A recording checks only what the session changed: values written again unchanged, and the start
// values written before the session's first event, are not listed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/KeyValueStore.h"
#include "host/SessionStart.h"

namespace {

using engine::KeyValueStore;
using engine::Value;

TEST(SessionStart, ListsOnlyTheKeysChangedSinceTheFirstNote) {
    auto dir =
        std::filesystem::temp_directory_path() / ("session-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    KeyValueStore& store = KeyValueStore::instance();
    store.open((dir / "store.sqlite").string());
    store.setInt("totalCoins", 20);  // start values, written before the session's first event
    store.setBool("touchState", true);
    store.setBool("isAdShowing", false);

    host::SessionStart start;
    start.note();
    store.setInt("totalCoins", 35);      // changed
    store.setBool("touchState", false);  // changed and changed back: no change
    store.setBool("touchState", true);
    store.setBool("isAdShowing", false);  // written again, the same
    store.setString("scene_3", "x");      // new
    start.note();                         // a later note moves nothing

    using Changes = std::vector<std::pair<std::string, Value>>;
    EXPECT_EQ(start.changedKeys(), (Changes{{"scene_3", Value("x")}, {"totalCoins", Value(35)}}));

    host::SessionStart untouched;  // checks before any event list nothing
    EXPECT_TRUE(untouched.changedKeys().empty());
    store.close();
    std::filesystem::remove_all(dir);
}

}  // namespace
