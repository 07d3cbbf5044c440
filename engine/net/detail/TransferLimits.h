// The limits a transfer is started with, copied from its web client or downloader at the start.
#pragma once

#include <cstddef>

#include "engine/net/Transfers.h"

namespace engine::net::detail {

struct TransferLimits {
    double connectTimeout = kDefaultConnectTimeout;  // seconds
    double stallTimeout = kDefaultStallTimeout;      // seconds without a byte
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    double totalTimeout = kDefaultTotalTimeout;  // seconds for the whole transfer
};

// The stall time-out as the back end keeps it, from a positive number of seconds.
double keptStallTimeout(double seconds);

// The count behind transfersInFlight(), moved by the back ends as transfers start and end.
void noteTransferStarted();
void noteTransferEnded();

}  // namespace engine::net::detail
