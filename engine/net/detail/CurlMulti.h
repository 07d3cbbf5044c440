// The engine's internal libcurl layer: one multi handle per web client or downloader, driven
// without blocking from the director's frame, and the options every transfer shares.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/detail/TransferLimits.h"

namespace engine::net::detail {

// A new easy handle for a GET of `url` with the shared options: http(s) only, also across
// redirects, time-outs and size limit from `limits`, no signals. Null when curl cannot make one.
CURL* newGetHandle(const std::string& url, const TransferLimits& limits);

// The HTTP status a finished transfer got (0 when no response arrived); frees its handle.
long releaseFinished(CURL* easy);

// A short readable text for a failed transfer.
std::string describeFailure(CURLcode code, const char* detail);

class CurlMulti {
public:
    CurlMulti();
    ~CurlMulti();  // removes and frees every handle still attached
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Starts `easy` (the multi now owns it); it counts as a transfer in flight until it finishes
    // or is removed. False when curl refuses it (the handle is then freed).
    bool add(CURL* easy);
    // Stops `easy` without a result and frees it.
    void remove(CURL* easy);
    // Moves every transfer on as far as it can without waiting; returns the finished ones with
    // their result, already detached from the multi (the caller frees them with curl_easy_cleanup).
    std::vector<std::pair<CURL*, CURLcode>> perform();
    std::size_t size() const { return handles_.size(); }

private:
    void detach(CURL* easy);

    CURLM* multi_ = nullptr;
    std::vector<CURL*> handles_;
};

}  // namespace engine::net::detail
