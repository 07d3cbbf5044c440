// The file downloader: single files or batches fetched into place on disk.
//
// Each file is written to a temporary file beside its target and renamed into place only when
// it is complete and holds at least a byte, so a broken transfer never leaves a partial file under
// the final name and an older complete file stays until then. Transfers run on libcurl's multi
// interface (in the browser, on its fetch) from a director frame hook; every callback runs on the
// main thread inside the director's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Transfers.h"

namespace engine {

namespace net::detail {
struct DownloaderCore;
}

struct DownloadUnit {
    std::string srcUrl;       // http or https address
    std::string storagePath;  // the file to write; its folder must exist
    std::string identifier;   // handed back in every callback; the batch id when empty
};

enum class DownloadErrorCode {
    BadUrl,      // not an http or https address
    Network,     // could not connect, the connection broke, or a time-out
    HttpStatus,  // the server answered with a status other than 2xx (304 too: it sent no file)
    Empty,       // the answer carried no body (204, or zero bytes): there is no file to keep
    TooLarge,    // the body is larger than the size limit
    File,        // the file could not be written or renamed into place
};

struct DownloadError {
    DownloadErrorCode code = DownloadErrorCode::Network;
    long statusCode = 0;  // the HTTP status when one arrived
    std::string message;
    std::string url;
    std::string identifier;
    std::string batchId;
};

class Downloader {
public:
    using SuccessCallback = std::function<void(
        const std::string& url, const std::string& storagePath, const std::string& identifier)>;
    using ErrorCallback = std::function<void(const DownloadError& error)>;
    // Bytes so far; totalBytes is 0 while the size is not known.
    using ProgressCallback = std::function<void(
        const std::string& identifier, std::int64_t totalBytes, std::int64_t downloadedBytes)>;

    SuccessCallback onSuccess;
    ErrorCallback onError;
    ProgressCallback onProgress;  // at most once a frame per file, when its count changed

    Downloader();
    ~Downloader();  // cancels every download without calling back; temporary files are removed
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts one download. Errors, even for a bad address, are reported at a later frame.
    void download(const std::string& url, const std::string& storagePath,
                  const std::string& identifier);
    // Starts every unit of the batch at once; units without an identifier get `batchId`.
    void downloadBatch(const std::vector<DownloadUnit>& units, const std::string& batchId);

    // Seconds allowed to connect, for downloads started from now on (default 10).
    void setConnectionTimeout(double seconds);
    double connectionTimeout() const;
    // Seconds a download may go without receiving a byte before it fails (default 15; whole
    // seconds, at least 1).
    void setStallTimeout(double seconds);
    // Seconds a whole download may take, however slowly its bytes arrive (default 60).
    void setTotalTimeout(double seconds);
    // Largest file accepted, in bytes (default 4 MiB); a larger one fails with TooLarge.
    void setMaxFileBytes(std::size_t bytes);

    // Removes the temporary files that downloads into `folder` leave when the process ends
    // in the middle of a transfer (they are only removed by a download that finishes or is
    // cancelled). Call it before any download into that folder starts. Returns how many went.
    static std::size_t removeLeftoverFiles(const std::string& folder);

    // Downloads started whose success or error has not been reported yet.
    std::size_t pendingCount() const;
    // Stops every download without calling back.
    void cancelAll();

private:
    std::shared_ptr<net::detail::DownloaderCore> core_;
    std::size_t frameHook_ = 0;
};

}  // namespace engine
