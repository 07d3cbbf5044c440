// The downloader's interface and its reports, the same over every back end.
#include "engine/net/Downloader.h"

#include <algorithm>
#include <utility>

#include "engine/core/Director.h"
#include "engine/net/detail/DownloaderCore.h"

namespace engine {

// Passes download requests to a core that does the transfers, and hands the core's events to the
// owner's callbacks. A request goes through start to launch; its reports gather in deliveries
// until the frame hook calls pump, which collects and delivers them. Callbacks therefore run
// inside pump, not inside the request.
DownloadError net::detail::errorFor(const DownloadUnit& unit, const std::string& batchId,
                                    DownloadErrorCode code, std::string message, long status) {
    DownloadError error;
    error.code = code;
    error.statusCode = status;
    error.message = std::move(message);
    error.url = unit.srcUrl;
    error.identifier = unit.identifier;
    error.batchId = batchId;
    return error;
}

void net::detail::DownloaderCore::start(DownloadUnit unit, const std::string& batchId) {
    // Single downloads come with an empty batch id, so an identifier left empty stays empty for
    // them. The unit is a copy, and the caller's list is not changed.
    if (unit.identifier.empty())
        unit.identifier = batchId;
    launch(std::move(unit), batchId);
}

void net::detail::DownloaderCore::cancelAll() {
    deliveries.clear();
    dropAll();
}

void net::detail::DownloaderCore::deliver(Event& event) {
    // The owner is null once the downloader is destroyed, which a callback earlier in the same
    // round may have done.
    if (!owner)
        return;
    if (auto* progress = std::get_if<net::detail::ProgressEvent>(&event)) {
        // The callback is copied before the call, so it may replace onProgress, or destroy the
        // downloader that holds it, while it runs.
        if (auto callback = owner->onProgress)
            callback(progress->identifier, progress->total, progress->received);
    } else if (auto* success = std::get_if<net::detail::SuccessEvent>(&event)) {
        if (auto callback = owner->onSuccess)
            callback(success->url, success->storagePath, success->identifier);
    } else if (auto callback = owner->onError) {
        callback(std::get<DownloadError>(event));
    }
}

void net::detail::DownloaderCore::pump() {
    if (activeCount() == 0 && deliveries.empty())
        return;
    auto self = shared_from_this();  // a callback may destroy the downloader
    deliveries.pump([this](std::vector<Event>& ready) { collect(ready); },
                    [this](Event& event) { deliver(event); });
}

std::size_t net::detail::DownloaderCore::pendingCount() const {
    const auto& held = deliveries.held();
    // Progress events do not end a download and are left out; a result still waiting for its
    // callback counts. Two active downloads, one refused and a held success among three progress
    // events make 4.
    std::size_t reports = std::count_if(held.begin(), held.end(), [](const Event& e) {
        return !std::holds_alternative<net::detail::ProgressEvent>(e);
    });
    return activeCount() + deliveries.refused().size() + reports;
}

Downloader::Downloader() : core_(net::detail::makeDownloaderCore()) {
    core_->owner = this;
    // The hook holds only a weak reference, so it does not keep the core alive after the
    // downloader is gone.
    std::weak_ptr<net::detail::DownloaderCore> weak = core_;
    frameHook_ = Director::instance().addFrameHook([weak] {
        if (auto core = weak.lock())
            core->pump();
    });
}

Downloader::~Downloader() {
    Director::instance().removeFrameHook(frameHook_);
    // Cleared before the cancel, so that nothing delivered while transfers are being dropped can
    // reach a downloader in destruction.
    core_->owner = nullptr;
    core_->cancelAll();
}

void Downloader::download(const std::string& url, const std::string& storagePath,
                          const std::string& identifier) {
    core_->start(DownloadUnit{url, storagePath, identifier}, std::string());
}

void Downloader::downloadBatch(const std::vector<DownloadUnit>& units, const std::string& batchId) {
    // Each unit is started as a download of its own, sharing only the batch id; an empty list
    // starts nothing.
    for (const DownloadUnit& unit : units)
        core_->start(unit, batchId);
}

void Downloader::setConnectionTimeout(double seconds) {
    // Zero, negative and NaN values all fail this test and leave the former limit in force.
    if (seconds > 0)
        core_->limits.connectTimeout = seconds;
}
double Downloader::connectionTimeout() const {
    return core_->limits.connectTimeout;
}
void Downloader::setStallTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.stallTimeout = net::detail::keptStallTimeout(seconds);
}
void Downloader::setTotalTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.totalTimeout = seconds;
}
void Downloader::setMaxFileBytes(std::size_t bytes) {
    // Stored as given, zero included, unlike the timeouts.
    core_->limits.maxBodyBytes = bytes;
}

std::size_t Downloader::pendingCount() const {
    return core_->pendingCount();
}

void Downloader::cancelAll() {
    core_->cancelAll();
}

}  // namespace engine
