// The count of transfers under way, shared by every back end.
#include "engine/net/Transfers.h"

#include "engine/net/detail/TransferLimits.h"

namespace engine::net {

namespace {
std::size_t inFlight = 0;  // main thread only, like everything that changes it
}

std::size_t transfersInFlight() {
    return inFlight;
}

void detail::noteTransferStarted() {
    ++inFlight;
}

void detail::noteTransferEnded() {
    --inFlight;
}

}  // namespace engine::net
