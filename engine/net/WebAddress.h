// The one test of an address the engine may fetch, shared by both transfer back ends and by the
// host's command line.
#pragma once

#include <string_view>

namespace engine::net {

// Whether `url` is "http://" or "https://" (any letter case) followed by a host: "http://" alone,
// "http:///x", "http://:80/x" and "http://user@/x" name none.
bool isWebUrl(std::string_view url);
// Whether `url` passes isWebUrl with "https://": what a page served over https may fetch.
bool isSecureWebUrl(std::string_view url);

}  // namespace engine::net
