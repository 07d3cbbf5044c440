// The web client: plain GET requests whose replies come back to a callback.
//
// Requests run on libcurl's multi interface (in the browser, on its fetch), driven from a
// director frame hook, so nothing blocks a frame and every callback runs on the main thread
// inside the director's frame (never from within get()). Only http and https addresses are fetched,
// also across redirects.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/Transfers.h"

namespace engine {

namespace net::detail {
struct WebClientCore;
}

struct WebResponse {
    std::string tag;         // as given to get()
    bool succeeded = false;  // a whole response arrived, within the size limit, status below 400
    long statusCode = 0;     // the HTTP status, 0 when no response arrived
    std::string body;        // the response body (also for error statuses), empty on failure
    std::string error;       // why it failed; empty when it succeeded
};

class WebClient {
public:
    using Callback = std::function<void(const WebResponse& response)>;

    // The shared client, created on first use.
    static WebClient& instance();
    // Destroys the shared client: pending requests are dropped and their callbacks never run.
    // The next instance() makes a fresh client with default settings.
    static void destroyInstance();

    WebClient();
    ~WebClient();  // drops pending requests without calling back
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Sends a GET for `url`; `callback` gets the response at a later frame. A malformed or
    // non-http(s) address fails (succeeded false, statusCode 0) at the next frame.
    void get(const std::string& url, const std::string& tag, Callback callback);

    // Seconds allowed to connect, for requests sent from now on (default 10).
    void setConnectTimeout(double seconds);
    double connectTimeout() const;
    // Seconds a request may go without receiving a byte before it fails (default 15; whole
    // seconds, at least 1).
    void setStallTimeout(double seconds);
    double stallTimeout() const;
    // Seconds a whole request may take, however slowly its bytes arrive (default 60).
    void setTotalTimeout(double seconds);
    double totalTimeout() const;
    // Largest body accepted, in bytes (default 4 MiB); a larger one fails the request.
    void setMaxBodyBytes(std::size_t bytes);
    std::size_t maxBodyBytes() const;

    // Requests sent whose callback has not run yet.
    std::size_t pendingCount() const;
    // Drops every pending request without calling back.
    void cancelAll();

private:
    std::shared_ptr<net::detail::WebClientCore> core_;
    std::size_t frameHook_ = 0;
};

}  // namespace engine
