// Small text helpers shared by the two promotion-text parsers: bounded splitting and trimming.
// Every helper works on views into the caller's text and never reads outside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace promotiontext {

// Splits `text` at every `separator` into at most `maxFields` fields, in order; the parts after
// the last field kept are dropped. An empty text gives no field.
inline std::vector<std::string_view> splitFields(std::string_view text, char separator,
                                                 std::size_t maxFields) {
    std::vector<std::string_view> fields;
    if (text.empty())
        return fields;
    std::size_t start = 0;
    while (fields.size() < maxFields) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// `text` without the spaces, tabs and line ends around it.
inline std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// The text after the last `marker`, or the whole text when the marker does not occur.
inline std::string_view afterLast(std::string_view text, std::string_view marker) {
    std::size_t at = text.rfind(marker);
    return at == std::string_view::npos ? text : text.substr(at + marker.size());
}

}  // namespace promotiontext
