// The promotion server and privacy page a web page starts the game with, checked as the desktop
// checks --promo-server and --privacy-url; a refused address leaves the game without it.
#pragma once

#include <string>
#include <vector>

namespace host {

// An address the page was given, and where it came from ("deployment.json", "the address").
struct PageAddress {
    std::string value;
    std::string from;
};

struct CheckedPageAddresses {
    std::string promoServer;            // empty: no promotion server
    std::string privacyUrl;             // empty: no privacy page
    std::vector<std::string> refusals;  // one console line per refused address
};

// Keeps each non-empty address that is http:// or https:// with a host. A page served over
// https (`securePage`) also refuses an http promotion server, which the browser would block as
// mixed content; its privacy page opens in a tab of its own, so http is fine there.
CheckedPageAddresses checkPageAddresses(const PageAddress& promoServer,
                                        const PageAddress& privacyUrl, bool securePage);

}  // namespace host
