// The promotion texts' parsers and the checks on what the server sends: tables of well-formed,
// short, long, odd and huge texts, and of good and bad app ids and picture addresses.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "ads/PromotionExitList.h"
#include "ads/PromotionLinks.h"
#include "ads/PromotionRules.h"

namespace {

using Ids = std::array<std::string, 4>;

// Runs tables of texts through the two promotion parsers and the store link builder, and compares
// the whole result with what each row expects. The rules text splits at bars and the exit list at
// commas. Both keep at most nine fields and read values by position, so moving a field means
// changing its row's text and expected values together. Missing or unusable input gives empty
// strings or unset numbers, not an error. The huge texts hold both parsers to the same nine-field
// limit.
struct RulesCase {
    const char* name;
    std::string text;
    bool switchA, switchB;
    // Unset when the field is missing or is not a whole number from 0 to 60: "61", "4x" and
    // "99999999999" give no value, while "-0" gives 0 and " +4 " gives 4.
    std::optional<int> useCase, load, show;
    // A fifth id overwrites the last slot, so "a,b,c,d,e" leaves a, b, c, e. With two ids, slots 2
    // and 3 stay empty.
    Ids thumbIds;
    std::string thumbUrl, promoId, promoUrl;
    // Empty pieces count too: "||0|60|60" has four bars and so five fields. An empty text has
    // none, and eleven pieces are cut to nine.
    std::size_t fieldCount;
};

// The name before an equals sign plays no part: "on" and "a=on" read the same. The value is what
// follows the last equals sign, so "x=y=on" is on and "n==8" is 8.
TEST(PromotionRulesText, ParsesEachFieldWithinTheLimits) {
    const RulesCase cases[] = {
        {"well-formed",
         "a=on|b=off|useCase=3|load=7|show=2|ids=com.a.one,com.a.two,com.a.three,com.a.four|"
         "thumb=http://h/t.png|promo=com.a.promo|ad=http://h/a.png\n",
         true, false, 3, 7, 2, Ids{"com.a.one", "com.a.two", "com.a.three", "com.a.four"},
         "http://h/t.png", "com.a.promo", "http://h/a.png", 9},
        {"missing fields", "a=on|b=on|useCase=1", true, true, 1, std::nullopt, std::nullopt, Ids{},
         "", "", "", 3},
        {"more than nine", "a=off|b=on|1|2|3|w,x,y,z|t|p|ad=http://h/a.png|extra=http://h/x.png|z",
         false, true, 1, 2, 3, Ids{"w", "x", "y", "z"}, "t", "p", "http://h/a.png", 9},
        {"no equals sign", "on|on|4|5|6|a,b,c,d|http://h/t.png|q.r|http://h/a.png", true, true, 4,
         5, 6, Ids{"a", "b", "c", "d"}, "http://h/t.png", "q.r", "http://h/a.png", 9},
        {"value after the last equals", "x=y=on|=on|n==8|||||", true, true, 8, std::nullopt,
         std::nullopt, Ids{}, "", "", "", 8},
        {"empty", "", false, false, std::nullopt, std::nullopt, std::nullopt, Ids{}, "", "", "", 0},
        {"numbers that are not numbers", "on|on|three|99999999999|4x|||", true, true, std::nullopt,
         std::nullopt, std::nullopt, Ids{}, "", "", "", 8},
        {"signed and spaced numbers", "||-0| +4 |\t5\r|||", false, false, 0, 4, 5, Ids{}, "", "",
         "", 8},
        {"out of 0..60", "||-1|61|2147483647|||", false, false, std::nullopt, std::nullopt,
         std::nullopt, Ids{}, "", "", "", 8},
        {"the bounds", "||0|60|60", false, false, 0, 60, 60, Ids{}, "", "", "", 5},
        {"fractions and exponents", "||1.5|1e1|0x10", false, false, std::nullopt, std::nullopt,
         std::nullopt, Ids{}, "", "", "", 5},
        {"lone or doubled signs", "||+|+-4|- 5", false, false, std::nullopt, std::nullopt,
         std::nullopt, Ids{}, "", "", "", 5},
        {"five ids: the last goes to tile 3", "|||||a,b,c,d,e|||", false, false, std::nullopt,
         std::nullopt, std::nullopt, Ids{"a", "b", "c", "e"}, "", "", "", 9},
        {"two ids", "|||||a,b|||", false, false, std::nullopt, std::nullopt, std::nullopt,
         Ids{"a", "b", "", ""}, "", "", "", 9},
        {"empty thumbnail field", "on|off|1|2|3|a,b,c,d|thumb=|p.q|ad=http://h/a.png", true, false,
         1, 2, 3, Ids{"a", "b", "c", "d"}, "", "p.q", "http://h/a.png", 9},
    };
    for (const RulesCase& c : cases) {
        // The checks below carry on after a mismatch, so each failure needs the row's name to show
        // which text caused it.
        SCOPED_TRACE(c.name);
        PromotionRules rules = parseRulesText(c.text);
        EXPECT_EQ(rules.fields.size(), c.fieldCount);
        EXPECT_EQ(rules.switchA, c.switchA);
        EXPECT_EQ(rules.switchB, c.switchB);
        EXPECT_EQ(rules.useCase, c.useCase);
        EXPECT_EQ(rules.load, c.load);
        EXPECT_EQ(rules.show, c.show);
        EXPECT_EQ(rules.thumbIds, c.thumbIds);
        EXPECT_EQ(rules.thumbUrl, c.thumbUrl);
        EXPECT_EQ(rules.promoId, c.promoId);
        EXPECT_EQ(rules.promoUrl, c.promoUrl);
    }
}

TEST(PromotionRulesText, HugeTextsKeepNineFields) {
    // With no bar in it, the whole 2 MiB is one field, and the ninth field, which holds the
    // promotion address, does not exist.
    std::string huge(2 * 1024 * 1024, 'x');
    EXPECT_EQ(parseRulesText(huge).fields.size(), 1u);
    EXPECT_EQ(parseRulesText(huge).promoUrl, "");
    // 1,048,576 bars separate 1,048,577 empty pieces, of which nine may be kept.
    std::string bars(1024 * 1024, '|');
    PromotionRules rules = parseRulesText(bars);
    EXPECT_EQ(rules.fields.size(), 9u);
    EXPECT_EQ(rules.promoUrl, "");
}

struct ExitCase {
    const char* name;
    std::string text;
    Ids ids;
    std::string imageUrl;
    // In a complete text the address shares the fourth comma piece with the last id, which makes
    // the count 4 and not 5.
    std::size_t fieldCount;
};

// The fourth id ends at its first closing tag; without one it keeps the rest of its piece, picture
// tags included. The address is the last piece ended by a closing picture tag, so it stays empty
// when that tag is missing.
TEST(PromotionExitList, ParsesIdsAndPictureAddress) {
    const ExitCase cases[] = {
        {"well-formed", "<ids>com.a.b,com.c.d,com.e.f,com.g.h</ids><img>http://h/exit.png</img>",
         Ids{"com.a.b", "com.c.d", "com.e.f", "com.g.h"}, "http://h/exit.png", 4},
        {"missing fields", "<ids>com.a.b,com.c.d", Ids{"com.a.b", "com.c.d", "", ""}, "", 2},
        {"more than nine", "<ids>a,b,c,d</ids><img>http://h/e.png</img>,5,6,7,8,9,10,11",
         Ids{"a", "b", "c", "d"}, "http://h/e.png", 9},
        {"no closing picture tag", "<ids>a,b,c,d</ids><img>http://h/e.png", Ids{"a", "b", "c", "d"},
         "", 4},
        {"no closing id tag", "<ids>a,b,c,d<img>http://h/e.png</img>",
         Ids{"a", "b", "c", "d<img>http://h/e.png</img>"}, "", 4},
        {"the last piece cut is the address", "<ids>a,b,c,d</ids><img>one</img>two</img>rest",
         Ids{"a", "b", "c", "d"}, "two", 4},
        {"text before the last opening tags",
         "junk<ids>x<ids>a,b,c,d</ids>z</ids><img>u<img>v</img>", Ids{"a", "b", "c", "d"}, "v", 4},
        {"no tags", "a,b,c,d", Ids{"a", "b", "c", "d"}, "", 4},
        {"empty", "", Ids{}, "", 0},
        {"only separators", ",,,,,,,,,,,,,,", Ids{}, "", 9},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExitList list = parseExitList(c.text);
        EXPECT_EQ(list.fields.size(), c.fieldCount);
        EXPECT_EQ(list.ids, c.ids);
        EXPECT_EQ(list.imageUrl, c.imageUrl);
    }
}

TEST(PromotionExitList, HugeTextsKeepNineFields) {
    std::string commas(1024 * 1024, ',');
    EXPECT_EQ(parseExitList(commas).fields.size(), 9u);
    std::string tags;
    // The repeats hold no commas, so all 850,000 characters fall into the fourth piece, where the
    // id and the address must both come out empty.
    for (int i = 0; i < 50000; ++i)
        tags += "</ids><img></img>";
    ExitList list = parseExitList("a,b,c," + tags);
    EXPECT_EQ(list.ids[3], "");
    EXPECT_EQ(list.imageUrl, "");
}

// A good name has at least two parts joined by single dots. Each part starts with an ASCII letter
// and goes on with letters, digits or underscores. The whole name may be 255 characters long: "a."
// with 253 more passes, with 254 it fails.
TEST(PromotionLinks, BuildsStoreLinksOnlyForStorePackageNames) {
    const std::pair<std::string, bool> cases[] = {
        {"com.pellacorn.Tamberlune", true},
        {"com.a_b.c1", true},
        {"A.B", true},
        {"com", false},
        {"", false},
        {"com..a", false},
        {".com.a", false},
        {"com.a.", false},
        {"com.1a", false},
        {"com._a", false},
        {"com.a&referrer=x", false},
        {"com.a b", false},
        {"com.a/../b", false},
        {"com.a\n", false},
        {"com.\xc3\xa9t\xc3\xa9", false},
        {"a." + std::string(254, 'b'), false},
        {"a." + std::string(253, 'b'), true},
    };
    for (const auto& [id, good] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(isStorePackageName(id), good);
        // The id goes into the link unchanged, so a character such as "&" would alter the link's
        // query; a refused id gives an empty link.
        EXPECT_EQ(storeLink(id), good ? "market://details?id=" + id : "");
    }
}

}  // namespace
