// The one test of what a web address is.
#include "engine/net/WebAddress.h"

#include <cctype>

namespace engine::net {

namespace {

// Accepts an address only when it has a web scheme, in any letter case, and names a host. The
// scheme test gives the offset where the authority begins, and the host is then cut out of that.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool isWebUrl(std::string_view url) {
    // A space or a control byte is no part of an address: one from a server or a command line
    // would be sent on as it is, or cut the request line apart.
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    std::size_t start;
    if (startsWithNoCase(url, "http://"))
        start = 7;
    else if (startsWithNoCase(url, "https://"))
        start = 8;
    else
        return false;
    std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

bool isSecureWebUrl(std::string_view url) {
    return startsWithNoCase(url, "https://") && isWebUrl(url);
}

}  // namespace engine::net
