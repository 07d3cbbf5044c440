// The browser's requests: starting them, reading how they ended, and their time-outs.
#include "engine/net/fetch/FetchFlight.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace engine::net {

// The browser's flights keep whole seconds, at least one.
double detail::keptStallTimeout(double seconds) {
    // The cast drops the fraction: 0.4 becomes 1, 2.9 becomes 2.
    return seconds < 1 ? 1 : static_cast<long>(seconds);
}

namespace fetch {

namespace {

// Aborts the browser's request of fetch `id` with its handlers taken off first, so that no event
// of it reaches the fetch again. emscripten's fetch keeps each request in Fetch.xhrs by its id,
// counted from one; where a fetch has none there (one already freed), there is nothing to stop.
EM_JS(void, stopBrowserRequest, (unsigned id), {
    var xhr = typeof Fetch != "undefined" && Array.isArray(Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
    if (!xhr)
        return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

// The flight a browser callback is for; null once it is closed or already has its outcome.
Flight* flightOf(emscripten_fetch_t* fetch) {
    // close() clears the user data, so a callback fired by closing gets null here.
    auto* flight = fetch ? static_cast<Flight*>(fetch->userData) : nullptr;
    return flight && flight->outcome.kind == Outcome::Pending ? flight : nullptr;
}

// Copies the bytes because closing the fetch frees them; an empty answer leaves `body` empty.
void copyBody(emscripten_fetch_t* fetch, Flight& flight) {
    if (fetch->data && fetch->numBytes > 0)
        flight.outcome.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
}

void onFetchSuccess(emscripten_fetch_t* fetch) {
    Flight* flight = flightOf(fetch);
    if (!flight)
        return;
    flight->outcome.status = fetch->status;
    // A body of exactly `limit` bytes still passes; a larger one is not copied.
    if (static_cast<std::size_t>(fetch->numBytes) > flight->limit) {
        flight->outcome.kind = Outcome::TooLarge;
    } else {
        flight->outcome.kind = Outcome::Done;
        copyBody(fetch, *flight);
    }
    flight->close();
}

void onFetchError(emscripten_fetch_t* fetch) {
    Flight* flight = flightOf(fetch);
    if (!flight)
        return;
    // The browser answers a status of 400 or more through here too, with its body.
    if (fetch->status >= 100) {
        // So a 404 is Done here, and whoever reads the outcome judges the status.
        flight->outcome.kind = Outcome::Done;
        flight->outcome.status = fetch->status;
        if (static_cast<std::size_t>(fetch->numBytes) > flight->limit)
            flight->outcome.kind = Outcome::TooLarge;
        else
            copyBody(fetch, *flight);
    } else {
        // Without an HTTP status there is no answer to read, just the browser's status text, which
        // may be empty.
        flight->outcome.kind = Outcome::Failed;
        flight->outcome.error = std::string("network error") +
                                (fetch->statusText[0] ? std::string(": ") + fetch->statusText : "");
    }
    flight->close();
}

void onFetchProgress(emscripten_fetch_t* fetch) {
    Flight* flight = flightOf(fetch);
    if (!flight)
        return;
    flight->answered = true;
    flight->lastSign = nowSeconds();
    flight->total = static_cast<std::int64_t>(fetch->totalBytes);
    flight->received = static_cast<std::int64_t>(fetch->dataOffset + fetch->numBytes);
    std::int64_t known = flight->total > flight->received ? flight->total : flight->received;
    if (known > static_cast<std::int64_t>(flight->limit)) {
        // Stopped now, so the browser keeps no more of the body; closed from the frame hook, not
        // from inside the browser's own progress handler.
        flight->outcome.kind = Outcome::TooLarge;
        flight->stop();
    }
}

}  // namespace

double nowSeconds() {
    return emscripten_get_now() / 1000.0;
}

void Flight::stop() {
    if (fetch)
        stopBrowserRequest(fetch->id);
}

void Flight::close() {
    if (!fetch)
        return;
    stop();
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    fetch = nullptr;
    detail::noteTransferEnded();
}

void Flight::checkTime(double now) {
    if (outcome.kind != Outcome::Pending)
        return;
    if (now - started > limits.totalTimeout) {
        outcome.kind = Outcome::TimedOut;
        outcome.error = "timed out after " + std::to_string(static_cast<int>(limits.totalTimeout)) +
                        " s in all";
        close();
        return;
    }
    // Until the first progress event the silence covers connecting too: with 10 s to connect and
    // 30 s of stall, 40 s are allowed, and after that event 30 s.
    double allowed = answered ? limits.stallTimeout : limits.connectTimeout + limits.stallTimeout;
    if (now - lastSign > allowed) {
        outcome.kind = Outcome::TimedOut;
        outcome.error =
            "timed out after " + std::to_string(static_cast<int>(allowed)) + " s without data";
        close();
    }
}

bool launch(Flight& flight, const std::string& url, const detail::TransferLimits& limits) {
    flight.limits = limits;
    flight.limit = limits.maxBodyBytes;
    flight.started = flight.lastSign = nowSeconds();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = onFetchSuccess;
    attr.onerror = onFetchError;
    attr.onprogress = onFetchProgress;
    // The fetch keeps this address, so the flight must stay where it is until close().
    attr.userData = &flight;
    flight.fetch = emscripten_fetch(&attr, url.c_str());
    if (!flight.fetch)
        return false;
    // A refused fetch is not counted, just as close() notes no end for a null one.
    detail::noteTransferStarted();
    return true;
}

}  // namespace fetch

}  // namespace engine::net
