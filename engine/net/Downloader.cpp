// The file downloader on libcurl's multi interface: temporary files, rename into place, and
// callbacks gathered during a frame's pump and then delivered in order.
#include "engine/net/Downloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <variant>

#include "engine/core/Director.h"
#include "engine/net/detail/CurlMulti.h"
#include "engine/net/detail/TemporaryFiles.h"

namespace engine {

namespace {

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
    std::int64_t reportedReceived = -1;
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
        fchmod(fd, 0644);
        file = fdopen(fd, "wb");
        if (!file) {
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
};

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    std::size_t bytes = size * count;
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

int noteProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                 curl_off_t) {
    auto* transfer = static_cast<FileTransfer*>(user);
    transfer->total = downloadTotal;
    transfer->received = downloaded;
    return 0;
}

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
using Event = std::variant<ProgressEvent, SuccessEvent, DownloadError>;

DownloadError errorFor(const FileTransfer& transfer, DownloadErrorCode code, std::string message,
                       long status = 0) {
    DownloadError error;
    error.code = code;
    error.statusCode = status;
    error.message = std::move(message);
    error.url = transfer.unit.srcUrl;
    error.identifier = transfer.unit.identifier;
    error.batchId = transfer.batchId;
    return error;
}

}  // namespace

struct Downloader::Core : std::enable_shared_from_this<Downloader::Core> {
    Downloader* owner = nullptr;  // cleared when the downloader goes
    net::detail::TransferLimits limits{net::kDefaultConnectTimeout, net::kDefaultStallTimeout,
                                       net::kDefaultMaxBodyBytes, net::kDefaultTotalTimeout};
    // Declared before the multi so the buffers curl writes into outlive its handles.
    std::unordered_map<CURL*, std::unique_ptr<FileTransfer>> active;
    std::vector<Event> refused;  // failed before they started; reported at the next frame
    std::vector<Event> held;     // came in the background; reported in the first frame back
    net::detail::CurlMulti multi;
    std::uint64_t generation = 0;

    void start(DownloadUnit unit, const std::string& batchId);
    void cancelAll();
    void pump();
    Event finish(CURL* easy, CURLcode code);
    void deliver(Event& event);
};

void Downloader::Core::start(DownloadUnit unit, const std::string& batchId) {
    auto transfer = std::make_unique<FileTransfer>();
    transfer->unit = std::move(unit);
    transfer->batchId = batchId;
    transfer->limit = limits.maxBodyBytes;
    if (transfer->unit.identifier.empty())
        transfer->unit.identifier = batchId;
    const std::string& url = transfer->unit.srcUrl;
    if (!net::detail::isWebUrl(url)) {
        refused.emplace_back(
            errorFor(*transfer, DownloadErrorCode::BadUrl, "not an http or https address: " + url));
        return;
    }
    if (!transfer->openTemp()) {
        refused.emplace_back(errorFor(*transfer, DownloadErrorCode::File,
                                      "cannot write beside " + transfer->unit.storagePath));
        return;
    }
    CURL* easy = net::detail::newGetHandle(url, limits);
    if (!easy) {
        refused.emplace_back(
            errorFor(*transfer, DownloadErrorCode::Network, "could not create a transfer"));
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
        refused.emplace_back(
            errorFor(*raw, DownloadErrorCode::Network, "could not start the transfer"));
        active.erase(easy);
    }
}

void Downloader::Core::cancelAll() {
    ++generation;
    for (auto& [easy, transfer] : active)
        multi.remove(easy);
    active.clear();  // removes the temporary files
    refused.clear();
    held.clear();
}

Event Downloader::Core::finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    std::unique_ptr<FileTransfer> transfer = std::move(it->second);
    active.erase(it);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);

    // Only a 2xx answer carries the file: a 304 or an unfollowed 3xx has no body to keep.
    if (status >= 400 || (code == CURLE_OK && (status < 200 || status > 299))) {
        return errorFor(*transfer, DownloadErrorCode::HttpStatus,
                        "HTTP status " + std::to_string(status), status);
    }
    if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return errorFor(*transfer, DownloadErrorCode::TooLarge,
                        "file larger than " + std::to_string(transfer->limit) + " bytes", status);
    }
    if (transfer->writeFailed) {
        return errorFor(*transfer, DownloadErrorCode::File, "cannot write " + transfer->tempPath,
                        status);
    }
    if (code != CURLE_OK) {
        return errorFor(*transfer, DownloadErrorCode::Network,
                        net::detail::describeFailure(code, transfer->errorText), status);
    }
    if (transfer->written == 0)
        return errorFor(*transfer, DownloadErrorCode::Empty, "the answer had no body", status);
    const std::string& target = transfer->unit.storagePath;
    if (!transfer->closeFile() || std::rename(transfer->tempPath.c_str(), target.c_str()) != 0)
        return errorFor(*transfer, DownloadErrorCode::File, "cannot write " + target, status);
    transfer->tempPath.clear();  // it is the target now
    return SuccessEvent{transfer->unit.srcUrl, target, transfer->unit.identifier};
}

void Downloader::Core::deliver(Event& event) {
    if (!owner)
        return;
    if (auto* progress = std::get_if<ProgressEvent>(&event)) {
        if (auto callback = owner->onProgress)
            callback(progress->identifier, progress->total, progress->received);
    } else if (auto* success = std::get_if<SuccessEvent>(&event)) {
        if (auto callback = owner->onSuccess)
            callback(success->url, success->storagePath, success->identifier);
    } else if (auto callback = owner->onError) {
        callback(std::get<DownloadError>(event));
    }
}

void Downloader::Core::pump() {
    if (active.empty() && refused.empty() && held.empty())
        return;
    auto self = shared_from_this();  // a callback may destroy the downloader
    std::vector<Event> ready;
    ready.swap(held);
    for (Event& event : refused)
        ready.push_back(std::move(event));
    refused.clear();
    auto finished = multi.perform();
    for (auto& [easy, transfer] : active) {
        if (transfer->received != transfer->reportedReceived) {
            transfer->reportedReceived = transfer->received;
            ready.emplace_back(
                ProgressEvent{transfer->unit.identifier, transfer->total, transfer->received});
        }
    }
    for (auto& [easy, code] : finished)
        ready.push_back(finish(easy, code));
    if (Director::instance().isInBackground()) {
        held = std::move(ready);
        return;
    }
    const std::uint64_t startGeneration = generation;
    for (Event& event : ready) {
        if (generation != startGeneration)
            break;
        deliver(event);
    }
}

Downloader::Downloader() : core_(std::make_shared<Core>()) {
    core_->owner = this;
    std::weak_ptr<Core> weak = core_;
    frameHook_ = Director::instance().addFrameHook([weak] {
        if (auto core = weak.lock())
            core->pump();
    });
}

Downloader::~Downloader() {
    Director::instance().removeFrameHook(frameHook_);
    core_->owner = nullptr;
    core_->cancelAll();
}

void Downloader::download(const std::string& url, const std::string& storagePath,
                          const std::string& identifier) {
    core_->start(DownloadUnit{url, storagePath, identifier}, std::string());
}

void Downloader::downloadBatch(const std::vector<DownloadUnit>& units, const std::string& batchId) {
    for (const DownloadUnit& unit : units)
        core_->start(unit, batchId);
}

void Downloader::setConnectionTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.connectTimeout = seconds;
}
double Downloader::connectionTimeout() const {
    return core_->limits.connectTimeout;
}
void Downloader::setStallTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.stallTimeout = seconds;
}
void Downloader::setTotalTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.totalTimeout = seconds;
}
void Downloader::setMaxFileBytes(std::size_t bytes) {
    core_->limits.maxBodyBytes = bytes;
}

std::size_t Downloader::pendingCount() const {
    std::size_t held = std::count_if(core_->held.begin(), core_->held.end(), [](const Event& e) {
        return !std::holds_alternative<ProgressEvent>(e);
    });
    return core_->active.size() + core_->refused.size() + held;
}

void Downloader::cancelAll() {
    core_->cancelAll();
}

}  // namespace engine
