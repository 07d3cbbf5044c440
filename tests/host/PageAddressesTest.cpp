// The addresses a web page starts the game with: what is kept, and the one line for each refusal.
#include <gtest/gtest.h>

#include "host/PageAddresses.h"

using host::checkPageAddresses;

// Hands checkPageAddresses a promotion server and a privacy page, each with the name of its
// source, and compares what is kept and what is refused. A refused address comes back empty and
// adds one line to the refusals, while the other address is judged on its own. A secure page
// refuses a plain http promotion server but still keeps a plain http privacy page. An empty
// address is no error and adds no line.
TEST(PageAddresses, KeepsWebAddressesAndRefusesTheRestWithOneLineEach) {
    struct Case {
        const char* promo;
        const char* privacy;
        bool securePage;
        const char* keptPromo;
        const char* keptPrivacy;
        const char* refusal;  // the one expected line's distinctive part, or null for none
    };
    const Case cases[] = {
        {"", "", false, "", "", nullptr},
        {"http://promo.test:8080/p", "https://site.test/privacy", false, "http://promo.test:8080/p",
         "https://site.test/privacy", nullptr},
        {"https://promo.test", "http://site.test/privacy", true, "https://promo.test",
         "http://site.test/privacy", nullptr},
        {"HTTP://promo.test", "", true, "", "",
         "'HTTP://promo.test' from deployment.json: an https"},
        {"promo.test", "", false, "", "", "promotion server 'promo.test'"},
        {"", "javascript:alert(1)", false, "", "", "privacy page 'javascript:alert(1)'"},
        {"https://:443/x", "https://site.test/p", true, "", "https://site.test/p", "not an http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.promo) + " | " + c.privacy);
        auto checked = checkPageAddresses({c.promo, "deployment.json"},
                                          {c.privacy, "deployment.json"}, c.securePage);
        EXPECT_EQ(checked.promoServer, c.keptPromo);
        EXPECT_EQ(checked.privacyUrl, c.keptPrivacy);
        if (!c.refusal) {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(checked.refusals.empty()) << checked.refusals.front();
            continue;
        }
        ASSERT_EQ(checked.refusals.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the line begins with this text.
        EXPECT_EQ(checked.refusals[0].rfind("page: refused the ", 0), 0u) << checked.refusals[0];
        EXPECT_NE(checked.refusals[0].find(c.refusal), std::string::npos) << checked.refusals[0];
    }
}

TEST(PageAddresses, BothRefusedNameTheirSources) {
    auto checked =
        checkPageAddresses({"ftp://x", "the address"}, {"file:///p", "deployment.json"}, false);
    // With both refused, the promotion server's line comes first.
    ASSERT_EQ(checked.refusals.size(), 2u);
    EXPECT_NE(checked.refusals[0].find("promotion server 'ftp://x' from the address"),
              std::string::npos);
    EXPECT_NE(checked.refusals[1].find("privacy page 'file:///p' from deployment.json"),
              std::string::npos);
}
