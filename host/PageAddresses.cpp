// Checking the addresses a web page starts the game with.
#include "host/PageAddresses.h"

#include "engine/net/WebAddress.h"

namespace host {

namespace {

// The address when it passes (or is empty), else empty with a line in `refusals`.
std::string kept(const char* what, const PageAddress& address, bool httpsOnly,
                 std::vector<std::string>& refusals) {
    const std::string& url = address.value;
    const char* why = nullptr;
    if (url.empty())
        return url;
    if (!engine::net::isWebUrl(url))
        why = "not an http:// or https:// address with a host";
    else if (httpsOnly && !engine::net::isSecureWebUrl(url))
        why = "an https page cannot fetch from http (mixed content)";
    else
        return url;
    refusals.push_back(std::string("page: refused the ") + what + " '" + url + "' from " +
                       address.from + ": " + why);
    return {};
}

}  // namespace

CheckedPageAddresses checkPageAddresses(const PageAddress& promoServer,
                                        const PageAddress& privacyUrl, bool securePage) {
    CheckedPageAddresses checked;
    checked.promoServer = kept("promotion server", promoServer, securePage, checked.refusals);
    checked.privacyUrl = kept("privacy page", privacyUrl, false, checked.refusals);
    return checked;
}

}  // namespace host
