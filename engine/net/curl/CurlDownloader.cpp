// The downloader's files on libcurl's multi interface: each written to a temporary file as its
// bytes come and renamed into place when it is complete.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "engine/net/WebAddress.h"
#include "engine/net/detail/CurlMulti.h"
#include "engine/net/detail/DownloaderCore.h"
#include "engine/net/detail/TemporaryFiles.h"

namespace engine {

namespace {

using net::detail::errorFor;

// Streams each download from libcurl into a temporary file and renames it onto the target once the
// whole body is in. launch() opens the file, gives curl the transfer's address and keeps the
// transfer under its easy handle. collect() drives the multi, during which curl calls
// writeToFile() and noteProgress(), then reports changed counts and passes ended transfers to
// finish(). A transfer owns its file, so after a failure its destructor closes and unlinks what is
// left; only a successful rename ends that duty.
struct FileTransfer {
    DownloadUnit unit;
    std::string batchId;
    std::string tempPath;
    std::FILE* file = nullptr;
    std::size_t limit = 0;
    std::size_t written = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    std::int64_t total = 0;
    std::int64_t received = 0;
    // Starts at a value no real count has, so the first collect() sends a progress event even when
    // nothing has arrived yet.
    std::int64_t reportedReceived = -1;
    // curl writes its message here while the transfer runs, so the buffer must outlive the easy
    // handle.
    char errorText[CURL_ERROR_SIZE] = {};

    FileTransfer() = default;
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;
    ~FileTransfer() { discard(); }

    // Opens a fresh temporary file in the target's folder, so the final rename stays on one
    // file system and is atomic.
    bool openTemp() {
        std::string pattern = net::detail::temporaryPattern(unit.storagePath);
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            return false;
        // mkstemp() makes the file accessible to its owner alone; the mode set here survives the
        // rename and becomes the target's.
        fchmod(fd, 0644);
        file = fdopen(fd, "wb");
        if (!file) {
            // The descriptor is still ours to close, and tempPath is not set yet, so discard()
            // would not unlink the file.
            close(fd);
            unlink(pattern.c_str());
            return false;
        }
        tempPath = pattern;
        return true;
    }
    // Closes the temporary file; false when the last writes did not reach the disk.
    bool closeFile() {
        if (!file)
            return false;
        bool ok = std::fflush(file) == 0;
        // fclose() stands before ok so that it runs even after a failed flush.
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }
    void discard() {
        if (file)
            std::fclose(file);
        file = nullptr;
        if (!tempPath.empty())
            unlink(tempPath.c_str());
        tempPath.clear();
    }
    DownloadError error(DownloadErrorCode code, std::string message, long status = 0) const {
        return errorFor(unit, batchId, code, std::move(message), status);
    }
};

// Runs inside multi.perform(). Returning 0 for a non-empty chunk makes curl end the transfer with
// a general write error, so the flags record the real reason for finish().
std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    std::size_t bytes = size * count;
    // The limit itself is allowed: with limit 100 and 90 written, a chunk of 10 passes and one of
    // 11 is refused whole.
    if (transfer->written + bytes > transfer->limit) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop the transfer
    }
    if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
        transfer->writeFailed = true;
        return 0;
    }
    transfer->written += bytes;
    return bytes;
}

// Only stores the latest counts; collect() turns them into at most one event per call, however
// often curl reports.
int noteProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                 curl_off_t) {
    auto* transfer = static_cast<FileTransfer*>(user);
    transfer->total = downloadTotal;
    transfer->received = downloaded;
    return 0;
}

struct CurlDownloaderCore : net::detail::DownloaderCore {
    // Declared before the multi so the buffers curl writes into outlive its handles.
    std::unordered_map<CURL*, std::unique_ptr<FileTransfer>> active;
    net::detail::CurlMulti multi;

    void launch(DownloadUnit unit, const std::string& batchId) override {
        auto transfer = std::make_unique<FileTransfer>();
        transfer->unit = std::move(unit);
        transfer->batchId = batchId;
        transfer->limit = limits.maxBodyBytes;
        const std::string& url = transfer->unit.srcUrl;
        if (!net::isWebUrl(url)) {
            deliveries.refuse(
                transfer->error(DownloadErrorCode::BadUrl, "not an http or https address: " + url));
            return;
        }
        // Opened before curl gets the transfer, since writeToFile() expects an open stream. Each
        // early return below destroys the transfer and so removes the file.
        if (!transfer->openTemp()) {
            deliveries.refuse(transfer->error(DownloadErrorCode::File,
                                              "cannot write beside " + transfer->unit.storagePath));
            return;
        }
        CURL* easy = net::detail::newGetHandle(url, limits);
        if (!easy) {
            deliveries.refuse(
                transfer->error(DownloadErrorCode::Network, "could not create a transfer"));
            return;
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, noteProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        FileTransfer* raw = transfer.get();
        active.emplace(easy, std::move(transfer));
        if (!multi.add(easy)) {
            deliveries.refuse(
                raw->error(DownloadErrorCode::Network, "could not start the transfer"));
            // add() has already freed the handle when it fails, so only the entry and its
            // temporary file remain to drop.
            active.erase(easy);
        }
    }

    void collect(std::vector<Event>& ready) override {
        auto finished = multi.perform();
        // Ended transfers are still in the map here, so their last progress goes out ahead of
        // their outcome; finish() takes them out only after this loop.
        for (auto& [easy, transfer] : active) {
            if (transfer->received != transfer->reportedReceived) {
                transfer->reportedReceived = transfer->received;
                ready.emplace_back(net::detail::ProgressEvent{transfer->unit.identifier,
                                                              transfer->total, transfer->received});
            }
        }
        for (auto& [easy, code] : finished)
            ready.push_back(finish(easy, code));
    }

    void dropAll() override {
        // Handles go first, because curl still holds pointers into the transfers that clear()
        // destroys.
        for (auto& [easy, transfer] : active)
            multi.remove(easy);
        active.clear();  // removes the temporary files
    }

    std::size_t activeCount() const override { return active.size(); }

    // Turns an ended transfer into its closing event. The order of the checks picks the reason
    // reported: a 404 whose body also broke the limit is reported as a 404, and a stop forced by
    // writeToFile() is named by its flag before the general curl error is looked at. Every return
    // destroys the transfer.
    Event finish(CURL* easy, CURLcode code) {
        auto node = active.extract(easy);
        std::unique_ptr<FileTransfer> transfer = std::move(node.mapped());
        long status = net::detail::releaseFinished(easy);

        // Only a 2xx answer carries the file: a 304 or an unfollowed 3xx has no body to keep.
        if (status >= 400 || (code == CURLE_OK && (status < 200 || status > 299)))
            return transfer->error(DownloadErrorCode::HttpStatus,
                                   "HTTP status " + std::to_string(status), status);
        if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return transfer->error(DownloadErrorCode::TooLarge,
                                   "file larger than " + std::to_string(transfer->limit) + " bytes",
                                   status);
        if (transfer->writeFailed)
            return transfer->error(DownloadErrorCode::File, "cannot write " + transfer->tempPath,
                                   status);
        if (code != CURLE_OK)
            return transfer->error(DownloadErrorCode::Network,
                                   net::detail::describeFailure(code, transfer->errorText), status);
        if (transfer->written == 0)
            return transfer->error(DownloadErrorCode::Empty, "the answer had no body", status);
        const std::string& target = transfer->unit.storagePath;
        // The stream is closed before the rename, so buffered bytes are in the file first and a
        // failed last write leaves an existing target untouched.
        if (!transfer->closeFile() || std::rename(transfer->tempPath.c_str(), target.c_str()) != 0)
            return transfer->error(DownloadErrorCode::File, "cannot write " + target, status);
        transfer->tempPath.clear();  // it is the target now
        return net::detail::SuccessEvent{transfer->unit.srcUrl, target, transfer->unit.identifier};
    }
};

}  // namespace

std::shared_ptr<net::detail::DownloaderCore> net::detail::makeDownloaderCore() {
    return std::make_shared<CurlDownloaderCore>();
}

}  // namespace engine
