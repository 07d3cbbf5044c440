// Fuzz entry point for the two promotion-text parsers and the checks on what they yield. Any
// input must parse without a crash or an out-of-range read, stay within the limits, and give
// only pieces of the input back. Built as a libFuzzer target with clang and as a seed replay
// everywhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ads/PromotionExitList.h"
#include "ads/PromotionLinks.h"
#include "ads/PromotionRules.h"
#include "engine/net/WebAddress.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void requirePieceOf(std::string_view text, const std::string& piece) {
    require(piece.empty() || text.find(piece) != std::string_view::npos);
}

void checkId(const std::string& id) {
    std::string link = storeLink(id);
    require(link.empty() != isStorePackageName(id));
    require(link.empty() || link == "market://details?id=" + id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    PromotionRules rules = parseRulesText(text);
    require(rules.fields.size() <= PromotionRules::kMaxFields);
    for (const std::optional<int>& number : {rules.useCase, rules.load, rules.show})
        require(!number || (*number >= 0 && *number <= PromotionRules::kMaxAdNumber));
    for (const std::string& field : rules.fields)
        requirePieceOf(text, field);
    for (const std::string& id : rules.thumbIds) {
        requirePieceOf(text, id);
        checkId(id);
    }
    requirePieceOf(text, rules.thumbUrl);
    requirePieceOf(text, rules.promoUrl);
    requirePieceOf(text, rules.promoId);
    checkId(rules.promoId);
    engine::net::isWebUrl(rules.thumbUrl);
    engine::net::isWebUrl(rules.promoUrl);

    ExitList list = parseExitList(text);
    require(list.fields.size() <= ExitList::kMaxFields);
    for (const std::string& field : list.fields)
        requirePieceOf(text, field);
    for (const std::string& id : list.ids) {
        requirePieceOf(text, id);
        checkId(id);
    }
    requirePieceOf(text, list.imageUrl);
    engine::net::isWebUrl(list.imageUrl);
    return 0;
}
