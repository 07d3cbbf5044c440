// Store package names, store links and picture addresses from the promotion server.
#include "ads/PromotionLinks.h"

#include <cctype>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 0x7f; hence the cast.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool isStorePackageName(std::string_view id) {
    if (id.empty() || id.size() > 255)
        return false;
    int segments = 0;
    // True while the next character must open a segment. "com.a1" ends with two segments; "com..a"
    // fails at the second dot; "com." gets through the loop but leaves this true, so the return
    // rejects it.
    bool atSegmentStart = true;
    for (char c : id) {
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
    return !atSegmentStart && segments >= 2;
}

std::string storeLink(std::string_view id) {
    if (!isStorePackageName(id))
        return {};
    return "market://details?id=" + std::string(id);
}

bool isWebAddress(std::string_view url) {
    std::size_t schemeLength;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength || url[schemeLength] == '/')
        return false;
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}
