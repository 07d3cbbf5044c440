// The one test of an address the engine may fetch.
#include "engine/net/WebAddress.h"

#include <cctype>

namespace engine::net {

namespace {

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
