// What the web client and the downloader share: the count of transfers under way, which the
// host's headless loop reads to pace itself, and the limits every transfer is bound by.
#pragma once

#include <cstddef>

namespace engine::net {

// Default largest body a request or a download may bring (4 MiB); a larger one is an error.
inline constexpr std::size_t kDefaultMaxBodyBytes = 4u * 1024 * 1024;
// Default seconds allowed to establish a connection.
inline constexpr double kDefaultConnectTimeout = 10.0;
// Default seconds a transfer may go without receiving a byte before it fails.
inline constexpr double kDefaultStallTimeout = 15.0;
// Default seconds a whole transfer may take, however steadily its bytes trickle in.
inline constexpr double kDefaultTotalTimeout = 60.0;

// How many web requests and file downloads are under way right now, in every web client and
// downloader (main thread). A headless host advances its virtual clock without sleeping only
// while this is 0; while it is not, it sleeps each frame out to real time, so that waits and
// time-outs measured in game time keep their meaning against the network.
std::size_t transfersInFlight();

}  // namespace engine::net
