// The downloader's files in the browser: each fetched whole into memory as a flight, then
// written to a temporary file beside its target and renamed into place.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/net/WebAddress.h"
#include "engine/net/detail/DownloaderCore.h"
#include "engine/net/detail/TemporaryFiles.h"
#include "engine/net/fetch/FetchFlight.h"

namespace engine::net::detail {

namespace {

// Downloads files through the browser's fetch, holding each body in memory until it is whole and
// only then writing a file. launch() refuses bad addresses and missing folders, then starts a
// flight and adds the transfer to the active list. collect() reports changed byte counts, moves
// ended transfers out of that list and lets finish() judge each one; for a 2xx answer with a body,
// writeInPlace() puts it under its final name. Failures to start go through deliveries.refuse(),
// later ones come back as events from finish().
struct FileTransfer {
    DownloadUnit unit;
    std::string batchId;
    std::int64_t reportedReceived = -1;
    fetch::Flight flight;

    DownloadError error(DownloadErrorCode code, std::string message, long status = 0) const {
        return errorFor(unit, batchId, code, std::move(message), status);
    }
};

// Writes `body` to a fresh temporary file beside `target` and renames it into place, so a
// half-written file never carries the final name.
bool writeInPlace(const std::string& target, const std::string& body) {
    std::string temp = net::detail::temporaryPattern(target);
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    fchmod(fd, 0644);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = body.empty() || std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // ok stands last so that the flush and the close run even after a failed write.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    // The rename is tried only with all bytes written, so a failure leaves an existing target as
    // it was.
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Whether a file may be made in the folder of `path`.
bool folderExists(const std::string& path) {
    // The folder is what precedes the last slash: "a/b.png" gives "a", "b.png" gives ".", and
    // "/b.png" gives an empty text that becomes "/".
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty())
        folder = "/";
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct FetchDownloaderCore : DownloaderCore {
    std::vector<std::unique_ptr<FileTransfer>> active;

    void launch(DownloadUnit unit, const std::string& batchId) override {
        auto transfer = std::make_unique<FileTransfer>();
        transfer->unit = std::move(unit);
        transfer->batchId = batchId;
        const std::string& url = transfer->unit.srcUrl;
        if (!net::isWebUrl(url)) {
            deliveries.refuse(
                transfer->error(DownloadErrorCode::BadUrl, "not an http or https address: " + url));
            return;
        }
        // The file is made only after the download, so a missing folder is caught here instead of
        // after a wasted transfer. A folder that exists but refuses writing shows up in finish().
        if (!folderExists(transfer->unit.storagePath)) {
            deliveries.refuse(transfer->error(DownloadErrorCode::File,
                                              "cannot write beside " + transfer->unit.storagePath));
            return;
        }
        if (!fetch::launch(transfer->flight, url, limits)) {
            deliveries.refuse(
                transfer->error(DownloadErrorCode::Network, "could not start the transfer"));
            return;
        }
        // The list holds pointers, so the transfer and its flight keep their address when the
        // vector grows or shrinks.
        active.push_back(std::move(transfer));
    }

    void collect(std::vector<Event>& ready) override {
        double now = fetch::nowSeconds();
        std::vector<std::unique_ptr<FileTransfer>> finished;
        for (std::size_t i = 0; i < active.size();) {
            FileTransfer& transfer = *active[i];
            transfer.flight.checkTime(now);
            if (transfer.flight.received != transfer.reportedReceived) {
                transfer.reportedReceived = transfer.flight.received;
                ready.emplace_back(ProgressEvent{transfer.unit.identifier, transfer.flight.total,
                                                 transfer.flight.received});
            }
            if (transfer.flight.outcome.kind == fetch::Outcome::Pending) {
                ++i;
                continue;
            }
            finished.push_back(std::move(active[i]));
            // i stays put, since the next transfer slides into this slot: with B of A, B, C ended,
            // C is looked at next, at index 1.
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (auto& transfer : finished)
            ready.push_back(finish(*transfer));
    }

    // No temporary file to remove: writeInPlace() renames or unlinks its own before it returns.
    void dropAll() override { active.clear(); }

    std::size_t activeCount() const override { return active.size(); }

    static Event finish(FileTransfer& transfer) {
        fetch::Outcome& outcome = transfer.flight.outcome;
        // Only a 2xx answer carries the file: a 304 has no body to keep.
        if (outcome.kind == fetch::Outcome::Done && (outcome.status < 200 || outcome.status > 299))
            return transfer.error(DownloadErrorCode::HttpStatus,
                                  "HTTP status " + std::to_string(outcome.status), outcome.status);
        if (outcome.kind == fetch::Outcome::TooLarge)
            return transfer.error(
                DownloadErrorCode::TooLarge,
                "file larger than " + std::to_string(transfer.flight.limit) + " bytes",
                outcome.status);
        // Pending never gets here, as collect() keeps such transfers, so this is some other
        // failure; its status is reported as 0.
        if (outcome.kind != fetch::Outcome::Done)
            return transfer.error(DownloadErrorCode::Network, outcome.error);
        // A 204, for one, passes the status check and ends here.
        if (outcome.body.empty())
            return transfer.error(DownloadErrorCode::Empty, "the answer had no body",
                                  outcome.status);
        const std::string& target = transfer.unit.storagePath;
        if (!writeInPlace(target, outcome.body))
            return transfer.error(DownloadErrorCode::File, "cannot write " + target,
                                  outcome.status);
        return SuccessEvent{transfer.unit.srcUrl, target, transfer.unit.identifier};
    }
};

}  // namespace

std::shared_ptr<DownloaderCore> makeDownloaderCore() {
    return std::make_shared<FetchDownloaderCore>();
}

}  // namespace engine::net::detail
