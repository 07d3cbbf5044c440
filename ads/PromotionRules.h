// The rules text of the promotion server: nine "|"-separated fields, each "key=value", steering
// the interstitial timings, the thumbnail tiles and the full-screen promotion.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PromotionRules {
    static constexpr std::size_t kMaxFields = 9;
    static constexpr std::size_t kTileCount = 4;

    std::vector<std::string> fields;  // the raw fields, at most nine
    bool switchA = false;             // field 1 is "on"
    bool switchB = false;             // field 2 is "on"
    // Fields 3 to 5: the interstitial's use case and its seconds. Empty when the field is
    // missing, not a decimal integer or outside 0..kMaxAdNumber, so a bad text never overwrites
    // a good stored value and no later sum of seconds can overflow.
    static constexpr int kMaxAdNumber = 60;
    std::optional<int> useCase;
    std::optional<int> load;
    std::optional<int> show;
    std::array<std::string, kTileCount> thumbIds;  // field 6, tiles 0 to 3
    std::string thumbUrl;                          // field 7
    std::string promoId;                           // field 8
    std::string promoUrl;                          // field 9
};

// Parses a rules text. Parts after the ninth "|" are ignored; missing fields stay empty. A
// field's value is the text after its last "=" (the whole field when it has none), without the
// spaces around it.
PromotionRules parseRulesText(std::string_view text);

// A decimal integer with an optional sign and spaces around it, or nothing (also on overflow).
std::optional<int> parseDecimal(std::string_view text);
// A decimal integer in 0..PromotionRules::kMaxAdNumber, or nothing.
std::optional<int> parseAdNumber(std::string_view text);
