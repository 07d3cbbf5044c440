// The web client's requests in the browser: each a flight, answered once the browser has ended
// it or its time-out has.
#include <memory>
#include <vector>

#include "engine/net/WebAddress.h"
#include "engine/net/detail/WebClientCore.h"
#include "engine/net/fetch/FetchFlight.h"

namespace engine::net::detail {

namespace {

// Runs web requests as browser fetches and gives their answers back by polling. launch() starts a
// flight and keeps its request in `active`; collect() applies the time-outs, then moves each
// request that has an outcome out of `active` as a delivery, built by finish(). The callbacks are
// not called here but travel inside the deliveries. Requests live on the heap because the browser
// holds the address of their flight, which must not change when the vector grows or closes a gap.
struct Request {
    std::string tag;
    WebClient::Callback callback;
    fetch::Flight flight;
};

struct FetchWebClientCore : WebClientCore {
    std::vector<std::unique_ptr<Request>> active;

    std::string launch(const std::string& url, const std::string& tag,
                       Callback& callback) override {
        if (!net::isWebUrl(url))
            return "not an http or https address: " + url;
        auto request = std::make_unique<Request>();
        request->tag = tag;
        request->callback = std::move(callback);
        if (!fetch::launch(request->flight, url, limits)) {
            // On failure the callback goes back to the caller, who still has to answer with it.
            callback = std::move(request->callback);
            return "could not start the request";
        }
        active.push_back(std::move(request));
        return {};
    }

    void collect(std::vector<Delivery>& ready) override {
        double now = fetch::nowSeconds();
        for (std::size_t i = 0; i < active.size();) {
            // May end the flight right here, so a time-out is delivered in the same pass.
            active[i]->flight.checkTime(now);
            if (active[i]->flight.outcome.kind == fetch::Outcome::Pending) {
                ++i;
                continue;
            }
            ready.push_back(finish(*active[i]));
            // The next request slides into place `i`, so the index stays; destroying the request
            // closes a fetch still open, as after a body found too large under way.
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void dropAll() override {
        active.clear();  // closes every fetch without an answer
    }

    std::size_t activeCount() const override { return active.size(); }

    static Delivery finish(Request& request) {
        Delivery delivery{std::move(request.callback), {}};
        WebResponse& response = delivery.response;
        fetch::Outcome& outcome = request.flight.outcome;
        response.tag = request.tag;
        if (outcome.kind == fetch::Outcome::TooLarge) {
            response.error = "body larger than " + std::to_string(request.flight.limit) + " bytes";
        } else if (outcome.kind != fetch::Outcome::Done) {
            response.error = outcome.error;
        } else {
            response.statusCode = outcome.status;
            response.body = std::move(outcome.body);
            // A 404 keeps its status and body but fails with "HTTP status 404"; a 304 succeeds.
            response.succeeded = outcome.status > 0 && outcome.status < 400;
            if (!response.succeeded)
                response.error = "HTTP status " + std::to_string(outcome.status);
        }
        return delivery;
    }
};

}  // namespace

std::shared_ptr<WebClientCore> makeWebClientCore() {
    return std::make_shared<FetchWebClientCore>();
}

}  // namespace engine::net::detail
