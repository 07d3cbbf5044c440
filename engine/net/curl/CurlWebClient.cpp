// The web client's requests on libcurl's multi interface, moved on once a frame.
#include <memory>
#include <unordered_map>

#include "engine/net/WebAddress.h"
#include "engine/net/detail/CurlMulti.h"
#include "engine/net/detail/WebClientCore.h"

namespace engine {

namespace {

// Collects each reply in memory and turns it into one response for the caller's callback. launch()
// gives curl the address of a Request and keeps it under its easy handle; while collect() drives
// the multi, appendBody() fills the body, and finish() then moves callback and body into a
// delivery. Nothing here runs the callback: deliveries go back through collect()'s list.
struct Request {
    std::string tag;
    WebClient::Callback callback;
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::size_t bytes = size * count;
    // A body of exactly the limit passes: with limit 10 and 8 bytes held, 2 more are kept, while 3
    // are refused and none of them stored.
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

struct CurlWebClientCore : net::detail::WebClientCore {
    // Declared before the multi so the buffers curl writes into outlive its handles.
    std::unordered_map<CURL*, std::unique_ptr<Request>> active;
    net::detail::CurlMulti multi;

    std::string launch(const std::string& url, const std::string& tag,
                       WebClient::Callback& callback) override {
        if (!net::isWebUrl(url))
            return "not an http or https address: " + url;
        CURL* easy = net::detail::newGetHandle(url, limits);
        if (!easy)
            return "could not create a request";
        auto request = std::make_unique<Request>();
        request->tag = tag;
        // Taken only after the checks above that can fail, so those returns leave the caller's
        // callback in place.
        request->callback = std::move(callback);
        request->limit = limits.maxBodyBytes;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
        Request* raw = request.get();
        active.emplace(easy, std::move(request));
        if (!multi.add(easy)) {
            // The request is about to be destroyed, so the callback goes back to the caller, who
            // needs it to report the refusal; add() has freed the handle itself.
            callback = std::move(raw->callback);
            active.erase(easy);
            return "could not start the request";
        }
        return {};
    }

    void collect(std::vector<Delivery>& ready) override {
        for (auto& [easy, code] : multi.perform())
            ready.push_back(finish(easy, code));
    }

    void dropAll() override {
        // Handles go before the requests they point into.
        for (auto& [easy, request] : active)
            multi.remove(easy);
        active.clear();
    }

    std::size_t activeCount() const override { return active.size(); }

    Delivery finish(CURL* easy, CURLcode code) {
        auto node = active.extract(easy);
        std::unique_ptr<Request> request = std::move(node.mapped());
        long status = net::detail::releaseFinished(easy);

        Delivery delivery{std::move(request->callback), {}};
        WebResponse& response = delivery.response;
        response.tag = request->tag;
        // Tested before the result code, because a transfer stopped by appendBody() shows up there
        // as a mere write error.
        if (request->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = tooLargeText(request->limit);
        } else if (code != CURLE_OK) {
            response.error = net::detail::describeFailure(code, request->errorText);
        } else {
            // Only a response that arrived whole carries a status, so a reader that checks for
            // 200 alone never takes a broken transfer for a good one.
            response.statusCode = status;
            response.body = std::move(request->body);
            // Unlike in a download, a 304 counts as success here; a 404 fails but keeps its body.
            response.succeeded = status > 0 && status < 400;
            if (!response.succeeded)
                response.error = "HTTP status " + std::to_string(status);
        }
        return delivery;
    }
};

}  // namespace

std::shared_ptr<net::detail::WebClientCore> net::detail::makeWebClientCore() {
    return std::make_shared<CurlWebClientCore>();
}

}  // namespace engine
