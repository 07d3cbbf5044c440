// The one test of what a web address is: an address the engine may fetch or open, shared by both
// transfer back ends, the command line and what the promotion server sends.
#pragma once

#include <string_view>

namespace engine::net {

// Whether `url` is "http://" or "https://" (any letter case) followed by a host, with no space or
// control byte anywhere: "http://" alone, "http:///x", "http://:80/x" and "http://user@/x" name
// no host, and "http://host/a b" is no address.
bool isWebUrl(std::string_view url);
// Whether `url` passes isWebUrl with "https://": what a page served over https may fetch.
bool isSecureWebUrl(std::string_view url);

}  // namespace engine::net
