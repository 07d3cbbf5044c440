// What a web client is made of: its limits and answers, kept here once, and the requests in
// flight, kept by the back end (libcurl on the desktop, the browser's fetch on the web).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebClient.h"
#include "engine/net/detail/Deliveries.h"
#include "engine/net/detail/TransferLimits.h"

namespace engine::net::detail {

struct WebDelivery {
    WebClient::Callback callback;
    WebResponse response;
};

struct WebClientCore : std::enable_shared_from_this<WebClientCore> {
    using Callback = WebClient::Callback;
    using Delivery = WebDelivery;

    TransferLimits limits;
    Deliveries<Delivery> deliveries;

    virtual ~WebClientCore() = default;

    // Sends the request, or answers it at the next frame with the reason it could not be sent.
    void start(const std::string& url, const std::string& tag, Callback callback);
    void cancelAll();
    void pump();
    std::size_t pendingCount() const;

    // The back end's part. launch() starts a request and returns an empty text, or returns why
    // it could not, with `callback` still in place.
    virtual std::string launch(const std::string& url, const std::string& tag,
                               Callback& callback) = 0;
    // Moves the requests on and appends the answers of those that finished.
    virtual void collect(std::vector<Delivery>& ready) = 0;
    // Drops every request in flight without an answer.
    virtual void dropAll() = 0;
    virtual std::size_t activeCount() const = 0;
};

// The back end's web client core.
std::shared_ptr<WebClientCore> makeWebClientCore();

}  // namespace engine::net::detail
