// Parsing the rules text by plain substring search, within fixed limits.
#include "ads/PromotionRules.h"

#include <charconv>

#include "ads/PromotionTextParts.h"

using promotiontext::afterLast;
using promotiontext::splitFields;
using promotiontext::trimmed;

std::optional<int> parseDecimal(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a minus sign only; a plus sign is allowed once, in front of digits.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseAdNumber(std::string_view text) {
    std::optional<int> value = parseDecimal(text);
    if (!value || *value < 0 || *value > PromotionRules::kMaxAdNumber)
        return std::nullopt;
    return value;
}

namespace {

// Field 6: the first three ids go to tiles 0 to 2, the text after the last "," to tile 3.
void parseTileIds(std::string_view list, std::array<std::string, PromotionRules::kTileCount>& ids) {
    auto parts = splitFields(list, ',', PromotionRules::kTileCount);
    for (std::size_t tile = 0; tile + 1 < ids.size() && tile < parts.size(); ++tile)
        ids[tile] = trimmed(parts[tile]);
    if (parts.size() == ids.size())
        ids.back() = trimmed(afterLast(list, ","));
}

}  // namespace

PromotionRules parseRulesText(std::string_view text) {
    PromotionRules rules;
    auto fields = splitFields(text, '|', PromotionRules::kMaxFields);
    auto value = [&](std::size_t number) -> std::string_view {
        return number <= fields.size() ? trimmed(afterLast(fields[number - 1], "=")) : "";
    };
    for (std::string_view field : fields)
        rules.fields.emplace_back(field);
    rules.switchA = value(1) == "on";
    rules.switchB = value(2) == "on";
    rules.useCase = parseAdNumber(value(3));
    rules.load = parseAdNumber(value(4));
    rules.show = parseAdNumber(value(5));
    parseTileIds(value(6), rules.thumbIds);
    rules.thumbUrl = value(7);
    rules.promoId = value(8);
    rules.promoUrl = value(9);
    return rules;
}
