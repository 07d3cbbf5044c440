// The exit list of the promotion server: "<ids>" four comma-separated app ids "</ids>", then
// "<img>" the address of the exit picture "</img>". Read by substring search, not as XML.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ExitList {
    static constexpr std::size_t kMaxFields = 9;
    static constexpr std::size_t kIdCount = 4;

    std::vector<std::string> fields;        // the text split at ",", at most nine fields
    std::array<std::string, kIdCount> ids;  // app ids 1 to 4
    std::string imageUrl;                   // empty when the list names no picture
};

// Parses an exit list. Parts after the ninth "," are ignored; missing ids stay empty; without a
// closed "<img>...</img>" after "</ids>" in the fourth field there is no picture address.
ExitList parseExitList(std::string_view text);
