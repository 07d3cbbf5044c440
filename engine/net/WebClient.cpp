// The web client's interface and its answers, the same over every back end.
#include "engine/net/WebClient.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/net/detail/WebClientCore.h"

namespace engine {

namespace {
// Passes requests to a back-end core and brings its answers back on the director's frame. get()
// goes to start(), which either launches the request or queues a refusal; the frame hook runs
// pump(), which collects finished answers and calls back. The setters write to the limits kept in
// the core.
WebClient* sharedClient = nullptr;
}

void net::detail::WebClientCore::start(const std::string& url, const std::string& tag,
                                       Callback callback) {
    // An empty string means the request is under way. Any other text becomes the error of a
    // refusal, so launch() must leave `callback` intact when it returns one.
    std::string why = launch(url, tag, callback);
    if (why.empty())
        return;
    Delivery delivery{std::move(callback), {}};
    delivery.response.tag = tag;
    delivery.response.error = std::move(why);
    deliveries.refuse(std::move(delivery));
}

void net::detail::WebClientCore::cancelAll() {
    deliveries.clear();
    dropAll();
}

void net::detail::WebClientCore::pump() {
    if (activeCount() == 0 && deliveries.empty())
        return;
    auto self = shared_from_this();  // a callback may destroy the client
    // The first function adds the back end's finished answers to the list, the second hands out
    // one answer. Both rely on `self` keeping the core alive.
    deliveries.pump([this](std::vector<Delivery>& ready) { collect(ready); },
                    [](Delivery& delivery) {
                        if (delivery.callback)
                            delivery.callback(delivery.response);
                    });
}

std::size_t net::detail::WebClientCore::pendingCount() const {
    return activeCount() + deliveries.refused().size() + deliveries.held().size();
}

WebClient& WebClient::instance() {
    if (!sharedClient)
        sharedClient = new WebClient;
    return *sharedClient;
}

void WebClient::destroyInstance() {
    WebClient* client = sharedClient;
    // Cleared first, so that instance() cannot return a client that is being destroyed.
    sharedClient = nullptr;
    delete client;
}

WebClient::WebClient() : core_(net::detail::makeWebClientCore()) {
    // A weak pointer, so the hook does not prolong the core's life.
    std::weak_ptr<net::detail::WebClientCore> weak = core_;
    frameHook_ = Director::instance().addFrameHook([weak] {
        if (auto core = weak.lock())
            core->pump();
    });
}

WebClient::~WebClient() {
    Director::instance().removeFrameHook(frameHook_);
    core_->cancelAll();
}

void WebClient::get(const std::string& url, const std::string& tag, Callback callback) {
    core_->start(url, tag, std::move(callback));
}

void WebClient::setConnectTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.connectTimeout = seconds;
}
double WebClient::connectTimeout() const {
    return core_->limits.connectTimeout;
}
void WebClient::setStallTimeout(double seconds) {
    // Zero and negative values are ignored, and stallTimeout() returns the adjusted value, which
    // may differ from the one passed in.
    if (seconds > 0)
        core_->limits.stallTimeout = net::detail::keptStallTimeout(seconds);
}
double WebClient::stallTimeout() const {
    return core_->limits.stallTimeout;
}
void WebClient::setTotalTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.totalTimeout = seconds;
}
double WebClient::totalTimeout() const {
    return core_->limits.totalTimeout;
}
void WebClient::setMaxBodyBytes(std::size_t bytes) {
    core_->limits.maxBodyBytes = bytes;
}
std::size_t WebClient::maxBodyBytes() const {
    return core_->limits.maxBodyBytes;
}

std::size_t WebClient::pendingCount() const {
    return core_->pendingCount();
}

void WebClient::cancelAll() {
    core_->cancelAll();
}

}  // namespace engine
