// What a downloader is made of: its limits and reports, kept here once, and the files in
// flight, kept by the back end (libcurl on the desktop, the browser's fetch on the web).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/Downloader.h"
#include "engine/net/detail/Deliveries.h"
#include "engine/net/detail/TransferLimits.h"

namespace engine::net::detail {

struct ProgressEvent {
    std::string identifier;
    std::int64_t total;
    std::int64_t received;
};
struct SuccessEvent {
    std::string url;
    std::string storagePath;
    std::string identifier;
};
using DownloadEvent = std::variant<ProgressEvent, SuccessEvent, DownloadError>;

// The error report for `unit` of batch `batchId`.
DownloadError errorFor(const DownloadUnit& unit, const std::string& batchId, DownloadErrorCode code,
                       std::string message, long status = 0);

struct DownloaderCore : std::enable_shared_from_this<DownloaderCore> {
    using Event = DownloadEvent;

    Downloader* owner = nullptr;  // cleared when the downloader goes
    TransferLimits limits;
    Deliveries<Event> deliveries;

    virtual ~DownloaderCore() = default;

    void start(DownloadUnit unit, const std::string& batchId);
    void cancelAll();
    void pump();
    std::size_t pendingCount() const;

    // The back end's part. launch() starts `unit` (its identifier already set) or reports,
    // through deliveries.refuse(), why it could not.
    virtual void launch(DownloadUnit unit, const std::string& batchId) = 0;
    // Moves the downloads on and appends their progress, then the outcome of those that ended.
    virtual void collect(std::vector<Event>& ready) = 0;
    // Stops every download without a report and removes its temporary file.
    virtual void dropAll() = 0;
    virtual std::size_t activeCount() const = 0;

private:
    void deliver(Event& event);
};

// The back end's downloader core.
std::shared_ptr<DownloaderCore> makeDownloaderCore();

}  // namespace engine::net::detail
