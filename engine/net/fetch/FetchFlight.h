// One request in the browser, over emscripten_fetch, as the web client and the downloader of the
// web build both run it. The browser has no connect, stall or total time-out of its own, so each
// flight keeps the time of its start and of its last sign of life, and its owner's frame fails
// the ones that have been silent or under way too long.
#pragma once

#include <emscripten/fetch.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/detail/TransferLimits.h"

namespace engine::net::fetch {

double nowSeconds();

// How one browser request ended, as read from the fetch before it is closed.
struct Outcome {
    enum Kind { Pending, Done, Failed, TooLarge, TimedOut } kind = Pending;
    long status = 0;
    std::string body;
    std::string error;
};

// The fetch's user data points here; it is cleared before the fetch is closed, so the error
// callback that closing a live fetch fires finds nothing. Closing also stops the browser's own
// request: emscripten_fetch_close frees the fetch but leaves that request running, and its
// handlers would go on writing to the freed fetch and calling back with it.
struct Flight {
    emscripten_fetch_t* fetch = nullptr;
    std::size_t limit = 0;
    detail::TransferLimits limits;
    double started = 0;
    double lastSign = 0;  // start, then every progress event
    bool answered = false;
    std::int64_t total = 0;
    std::int64_t received = 0;
    Outcome outcome;

    Flight() = default;
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;
    ~Flight() { close(); }

    void close();
    // Stops the browser's request and unhooks its handlers, keeping the fetch until close().
    void stop();
    // Fails the request when it has been silent, or under way, longer than its time-outs allow.
    void checkTime(double now);
};

// Starts `url` in the browser; false when the browser refuses it.
bool launch(Flight& flight, const std::string& url, const detail::TransferLimits& limits);

}  // namespace engine::net::fetch
