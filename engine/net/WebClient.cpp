// The web client on libcurl's multi interface, pumped once a frame by a director frame hook.
#include "engine/net/WebClient.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/detail/CurlMulti.h"

namespace engine {

namespace {

struct Request {
    std::string tag;
    WebClient::Callback callback;
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

struct Delivery {
    WebClient::Callback callback;
    WebResponse response;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::size_t bytes = size * count;
    if (request->body.size() + bytes > request->limit) {
        request->tooLarge = true;
        return 0;  // makes curl stop the transfer
    }
    request->body.append(data, bytes);
    return bytes;
}

std::string tooLargeText(std::size_t limit) {
    return "body larger than " + std::to_string(limit) + " bytes";
}

WebClient* sharedClient = nullptr;

}  // namespace

struct WebClient::Core : std::enable_shared_from_this<WebClient::Core> {
    net::detail::TransferLimits limits{net::kDefaultConnectTimeout, net::kDefaultStallTimeout,
                                       net::kDefaultMaxBodyBytes, net::kDefaultTotalTimeout};
    // Declared before the multi so the buffers curl writes into outlive its handles.
    std::unordered_map<CURL*, std::unique_ptr<Request>> active;
    std::vector<Delivery> refused;  // failed before they started; answered at the next frame
    std::vector<Delivery> held;     // finished in the background; answered in the first frame back
    net::detail::CurlMulti multi;
    // Bumped by cancelAll(), so deliveries gathered before a cancel are dropped.
    std::uint64_t generation = 0;

    void start(const std::string& url, const std::string& tag, Callback callback);
    void cancelAll();
    void pump();
    Delivery finish(CURL* easy, CURLcode code);
};

void WebClient::Core::start(const std::string& url, const std::string& tag, Callback callback) {
    auto refuse = [&](std::string why) {
        Delivery delivery{std::move(callback), {}};
        delivery.response.tag = tag;
        delivery.response.error = std::move(why);
        refused.push_back(std::move(delivery));
    };
    if (!net::detail::isWebUrl(url))
        return refuse("not an http or https address: " + url);
    CURL* easy = net::detail::newGetHandle(url, limits);
    if (!easy)
        return refuse("could not create a request");
    auto request = std::make_unique<Request>();
    request->tag = tag;
    request->callback = std::move(callback);
    request->limit = limits.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
    Request* raw = request.get();
    active.emplace(easy, std::move(request));
    if (!multi.add(easy)) {
        callback = std::move(raw->callback);
        active.erase(easy);
        refuse("could not start the request");
    }
}

void WebClient::Core::cancelAll() {
    ++generation;
    held.clear();
    for (auto& [easy, request] : active)
        multi.remove(easy);
    active.clear();
    refused.clear();
}

Delivery WebClient::Core::finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    std::unique_ptr<Request> request = std::move(it->second);
    active.erase(it);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);

    Delivery delivery{std::move(request->callback), {}};
    WebResponse& response = delivery.response;
    response.tag = request->tag;
    if (request->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = tooLargeText(request->limit);
    } else if (code != CURLE_OK) {
        response.error = net::detail::describeFailure(code, request->errorText);
    } else {
        // Only a response that arrived whole carries a status, so a reader that checks for
        // 200 alone never takes a broken transfer for a good one.
        response.statusCode = status;
        response.body = std::move(request->body);
        response.succeeded = status > 0 && status < 400;
        if (!response.succeeded)
            response.error = "HTTP status " + std::to_string(status);
    }
    return delivery;
}

void WebClient::Core::pump() {
    if (active.empty() && refused.empty() && held.empty())
        return;
    auto self = shared_from_this();  // a callback may destroy the client
    std::vector<Delivery> ready;
    ready.swap(held);
    for (Delivery& delivery : refused)
        ready.push_back(std::move(delivery));
    refused.clear();
    for (auto& [easy, code] : multi.perform())
        ready.push_back(finish(easy, code));
    if (Director::instance().isInBackground()) {
        held = std::move(ready);
        return;
    }
    const std::uint64_t startGeneration = generation;
    for (Delivery& delivery : ready) {
        if (generation != startGeneration)
            break;
        if (delivery.callback)
            delivery.callback(delivery.response);
    }
}

WebClient& WebClient::instance() {
    if (!sharedClient)
        sharedClient = new WebClient;
    return *sharedClient;
}

void WebClient::destroyInstance() {
    WebClient* client = sharedClient;
    sharedClient = nullptr;
    delete client;
}

WebClient::WebClient() : core_(std::make_shared<Core>()) {
    std::weak_ptr<Core> weak = core_;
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
    if (seconds > 0)
        core_->limits.stallTimeout = seconds;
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
    return core_->active.size() + core_->refused.size() + core_->held.size();
}

void WebClient::cancelAll() {
    core_->cancelAll();
}

}  // namespace engine
