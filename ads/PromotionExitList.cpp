// Parsing the exit list by plain substring search, within fixed limits.
#include "ads/PromotionExitList.h"

#include "ads/PromotionTextParts.h"

using promotiontext::afterLast;
using promotiontext::splitFields;
using promotiontext::trimmed;

namespace {

constexpr std::string_view kIdsOpen = "<ids>";
constexpr std::string_view kIdsClose = "</ids>";
constexpr std::string_view kImgOpen = "<img>";
constexpr std::string_view kImgClose = "</img>";

// The picture address in the rest of field 4: after the last "<img>", the piece before the
// last "</img>" (each "</img>" cuts one piece off; the last piece cut is the address).
std::string_view imageAddress(std::string_view field) {
    std::size_t idsEnd = field.rfind(kIdsClose);
    if (idsEnd == std::string_view::npos)
        return {};
    std::string_view rest = field.substr(idsEnd + kIdsClose.size());
    std::size_t imgStart = rest.rfind(kImgOpen);
    if (imgStart == std::string_view::npos)
        return {};
    rest = rest.substr(imgStart + kImgOpen.size());
    std::string_view lastPiece;
    std::size_t cut;
    while ((cut = rest.find(kImgClose)) != std::string_view::npos) {
        lastPiece = rest.substr(0, cut);
        rest = rest.substr(cut + kImgClose.size());
    }
    return trimmed(lastPiece);
}

}  // namespace

ExitList parseExitList(std::string_view text) {
    ExitList list;
    auto fields = splitFields(text, ',', ExitList::kMaxFields);
    for (std::string_view field : fields)
        list.fields.emplace_back(field);
    if (fields.size() >= 1)
        list.ids[0] = trimmed(afterLast(fields[0], kIdsOpen));
    if (fields.size() >= 2)
        list.ids[1] = trimmed(fields[1]);
    if (fields.size() >= 3)
        list.ids[2] = trimmed(fields[2]);
    if (fields.size() >= 4) {
        std::string_view field = fields[3];
        list.ids[3] = trimmed(field.substr(0, field.find(kIdsClose)));
        list.imageUrl = imageAddress(field);
    }
    return list;
}
