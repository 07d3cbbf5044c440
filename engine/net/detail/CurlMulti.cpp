// The multi handle wrapper and the shared transfer options.
#include "engine/net/detail/CurlMulti.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine::net::detail {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long wholeSecondsAtLeastOne(double seconds) {
    return std::max(1L, static_cast<long>(std::ceil(seconds)));
}

}  // namespace

// curl rounds it up to whole seconds itself when a transfer starts.
double keptStallTimeout(double seconds) {
    return seconds;
}

CURL* newGetHandle(const std::string& url, const TransferLimits& limits) {
    initCurlOnce();
    CURL* easy = curl_easy_init();
    if (!easy)
        return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only the web: neither the address nor a redirect may lead to file:, ftp: and the like.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(1.0, limits.connectTimeout * 1000)));
    // A server that accepts and then says nothing would otherwise hold the transfer forever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, wholeSecondsAtLeastOne(limits.stallTimeout));
    // A server dripping a byte a second passes the speed check; this bounds it all the same.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1.0, limits.totalTimeout * 1000)));
    // Refuses at once a body announced larger than the limit; the write callbacks also count.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    return easy;
}

long releaseFinished(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return status;
}

std::string describeFailure(CURLcode code, const char* detail) {
    if (detail && *detail)
        return detail;
    return curl_easy_strerror(code);
}

CurlMulti::CurlMulti() {
    initCurlOnce();
    multi_ = curl_multi_init();
}

CurlMulti::~CurlMulti() {
    while (!handles_.empty())
        remove(handles_.back());
    if (multi_)
        curl_multi_cleanup(multi_);
}

bool CurlMulti::add(CURL* easy) {
    if (!easy)
        return false;
    if (!multi_ || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return false;
    }
    handles_.push_back(easy);
    noteTransferStarted();
    return true;
}

void CurlMulti::detach(CURL* easy) {
    auto it = std::find(handles_.begin(), handles_.end(), easy);
    if (it == handles_.end())
        return;
    handles_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    noteTransferEnded();
}

void CurlMulti::remove(CURL* easy) {
    auto it = std::find(handles_.begin(), handles_.end(), easy);
    if (it == handles_.end())
        return;
    detach(easy);
    curl_easy_cleanup(easy);
}

std::vector<std::pair<CURL*, CURLcode>> CurlMulti::perform() {
    std::vector<std::pair<CURL*, CURLcode>> finished;
    if (!multi_ || handles_.empty())
        return finished;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        finished.emplace_back(message->easy_handle, message->data.result);
    }
    for (auto& [easy, code] : finished)
        detach(easy);
    return finished;
}

}  // namespace engine::net::detail
