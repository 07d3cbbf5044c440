// Store package names and store links from the promotion server.
#include "ads/PromotionLinks.h"

#include <cctype>

namespace {

// Plain range tests do not depend on the locale and accept any char value, negative ones included.
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool isStorePackageName(std::string_view id) {
    if (id.empty() || id.size() > 255)
        return false;
    int segments = 0;
    bool atSegmentStart = true;
    for (char c : id) {
        // A "." here fails the letter test, so ".a" and "a..b" are refused.
        if (atSegmentStart) {
            if (!isAsciiLetter(c))
                return false;
            atSegmentStart = false;
            ++segments;
        } else if (c == '.') {
            atSegmentStart = true;
        } else if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') {
            return false;
        }
    }
    // "com." ends still waiting for a letter, and "game" counts one segment; both are refused.
    return !atSegmentStart && segments >= 2;
}

std::string storeLink(std::string_view id) {
    // Accepted ids hold no "&", "#" or space, so the link needs no escaping.
    if (!isStorePackageName(id))
        return {};
    return "market://details?id=" + std::string(id);
}
