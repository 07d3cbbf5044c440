// The web client and the downloader in a browser, over emscripten_fetch: the same interface,
// callbacks, limits and errors as the libcurl build. The browser runs each request; its answers
// are gathered and handed back inside the director's frame, never from within get().
//
// The browser has no connect, stall or total time-out of its own, so each request keeps the time
// of its start and of its last sign of life, and a frame hook fails the ones that have been silent
// or under way too long.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/Downloader.h"
#include "engine/net/Transfers.h"
#include "engine/net/WebClient.h"
#include "engine/net/detail/TemporaryFiles.h"

namespace engine::net {

namespace {
// Turns browser fetches into answers for WebClient and files for Downloader. launch() starts a
// fetch whose user data is a Flight. The fetch callbacks only record an Outcome there, and the
// pump() run from each owner's frame hook later collects the ended flights, builds the results and
// calls back. Refused starts and results that came in the background wait in `refused` and `held`
// and leave through the same pump(). This count rises in launch() and falls in Flight::close(),
// and the two must stay paired.
std::size_t inFlight = 0;  // main thread only, like everything that changes it
}

std::size_t transfersInFlight() {
    return inFlight;
}

}  // namespace engine::net

namespace engine {

namespace {

// Copied into the Flight by launch(), so a setter affects only requests started after it; one
// already under way keeps the values it began with.
struct Limits {
    double connectTimeout = net::kDefaultConnectTimeout;
    double stallTimeout = net::kDefaultStallTimeout;
    std::size_t maxBodyBytes = net::kDefaultMaxBodyBytes;
    double totalTimeout = net::kDefaultTotalTimeout;
};

bool isWebUrl(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The browser clock counts in milliseconds, while the limits are in seconds. Only differences
// between two readings are used.
double nowSeconds() {
    return emscripten_get_now() / 1000.0;
}

// How one browser request ended, as read from the fetch before it is closed.
struct Outcome {
    // The fetch callbacks and checkTime() act only while this is Pending, so the first ending
    // recorded is the one that stands. Done means that an HTTP answer arrived, whatever its
    // status: a 404 is Done here, and finish() decides what it means.
    enum Kind { Pending, Done, Failed, TooLarge, TimedOut } kind = Pending;
    long status = 0;
    std::string body;
    std::string error;
};

// One request in the browser. The fetch's user data points here; it is cleared before the
// fetch is closed, so the error callback that closing a live fetch fires finds nothing.
struct Flight {
    // Non-null exactly while this flight is counted in `inFlight`. A launch that the browser
    // refuses leaves it null, so destroying that flight does not lower the count.
    emscripten_fetch_t* fetch = nullptr;
    std::size_t limit = 0;
    Limits limits;
    double started = 0;
    double lastSign = 0;  // start, then every progress event
    // Set by the first progress event. Until then the silence allowed by checkTime() includes the
    // time to connect.
    bool answered = false;
    std::int64_t total = 0;
    std::int64_t received = 0;
    Outcome outcome;

    // Dropping a flight is how a request is cancelled: clearing the `active` list closes its
    // fetches through here.
    ~Flight() { close(); }
    // May be called repeatedly: the pointer is cleared after the first close, so the count drops
    // once per fetch. The fetch and its data are gone afterwards, so status and body must be
    // copied into the outcome first.
    void close() {
        if (!fetch)
            return;
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        fetch = nullptr;
        --net::inFlight;
    }
    // Fails the request when it has been silent, or under way, longer than its time-outs allow.
    void checkTime(double now) {
        if (outcome.kind != Outcome::Pending)
            return;
        // The total limit is tested first, so it names the error when both limits have passed. The
        // comparison is strict, and the message drops fractions: a limit of 2.5 s reads "2 s in
        // all".
        if (now - started > limits.totalTimeout) {
            outcome.kind = Outcome::TimedOut;
            outcome.error = "timed out after " +
                            std::to_string(static_cast<int>(limits.totalTimeout)) + " s in all";
            close();
            return;
        }
        // The browser does not tell when the connection is made, so the connect and stall times
        // are added together until the first progress event. With the defaults that is 10 + 15 =
        // 25 s of silence before an answer, then 15 s between later events.
        double allowed =
            answered ? limits.stallTimeout : limits.connectTimeout + limits.stallTimeout;
        if (now - lastSign > allowed) {
            outcome.kind = Outcome::TimedOut;
            outcome.error =
                "timed out after " + std::to_string(static_cast<int>(allowed)) + " s without data";
            close();
        }
    }
};

// The flight a browser callback is for; null once it is closed or already has its outcome.
Flight* flightOf(emscripten_fetch_t* fetch) {
    auto* flight = fetch ? static_cast<Flight*>(fetch->userData) : nullptr;
    return flight && flight->outcome.kind == Outcome::Pending ? flight : nullptr;
}

// An answer without data leaves the body empty, which the downloader reports as Empty and the web
// client passes on as it is. The bytes are copied because closing the fetch frees its buffer.
void copyBody(emscripten_fetch_t* fetch, Flight& flight) {
    if (fetch->data && fetch->numBytes > 0)
        flight.outcome.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
}

void onFetchSuccess(emscripten_fetch_t* fetch) {
    Flight* flight = flightOf(fetch);
    if (!flight)
        return;
    flight->outcome.status = fetch->status;
    // The size is checked again here, as the verdict must not depend on a progress event having
    // seen the final count. A body of exactly `limit` bytes is accepted.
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
        flight->outcome.kind = Outcome::Done;
        flight->outcome.status = fetch->status;
        if (static_cast<std::size_t>(fetch->numBytes) > flight->limit)
            flight->outcome.kind = Outcome::TooLarge;
        else
            copyBody(fetch, *flight);
    } else {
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
    // The offset of the current chunk plus its length gives the bytes received so far, whether or
    // not the chunk itself is handed over.
    flight->received = static_cast<std::int64_t>(fetch->dataOffset + fetch->numBytes);
    // The larger of the two counts is tested because the total is 0 while the size is unknown.
    // With a limit of 4194304, an announced total of 5000000 fails at the first event, before the
    // body is fetched; with no total, the transfer fails once 4194305 bytes have come.
    std::int64_t known = flight->total > flight->received ? flight->total : flight->received;
    if (known > static_cast<std::int64_t>(flight->limit)) {
        // Closed from the frame hook, not from inside the browser's own progress handler.
        flight->outcome.kind = Outcome::TooLarge;
    }
}

// Starts `url` in the browser; false when the browser refuses it.
bool launch(Flight& flight, const std::string& url, const Limits& limits) {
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
    attr.userData = &flight;
    flight.fetch = emscripten_fetch(&attr, url.c_str());
    if (!flight.fetch)
        return false;
    ++net::inFlight;
    return true;
}

// --- The web client ---------------------------------------------------------------------------

struct Request {
    std::string tag;
    WebClient::Callback callback;
    Flight flight;
};

struct Delivery {
    WebClient::Callback callback;
    WebResponse response;
};

WebClient* sharedClient = nullptr;

}  // namespace

struct WebClient::Core : std::enable_shared_from_this<WebClient::Core> {
    Limits limits;
    // Held by pointer because each fetch stores the address of the Flight inside its Request;
    // growing or erasing the vector moves only the pointers.
    std::vector<std::unique_ptr<Request>> active;
    std::vector<Delivery> refused;
    std::vector<Delivery> held;  // finished in the background; answered in the first frame back
    // Raised by each cancelAll(). pump() compares it between callbacks, since the answers it is
    // handing out sit in a local list that cancelAll() cannot clear.
    std::uint64_t generation = 0;

    void start(const std::string& url, const std::string& tag, Callback callback) {
        // Queues the error for the next pump(), so that a caller of get() never sees its callback
        // run before get() returns. It moves `callback` away and so may be used once per start.
        auto refuse = [&](std::string why) {
            Delivery delivery{std::move(callback), {}};
            delivery.response.tag = tag;
            delivery.response.error = std::move(why);
            refused.push_back(std::move(delivery));
        };
        if (!isWebUrl(url))
            return refuse("not an http or https address: " + url);
        auto request = std::make_unique<Request>();
        request->tag = tag;
        request->callback = std::move(callback);
        if (!launch(request->flight, url, limits)) {
            // The callback went into the request before the launch, so it is taken back here for
            // refuse() to deliver; otherwise the error would have nobody to go to.
            callback = std::move(request->callback);
            return refuse("could not start the request");
        }
        active.push_back(std::move(request));
    }

    void cancelAll() {
        ++generation;
        active.clear();  // closes every fetch without an answer
        refused.clear();
        held.clear();
    }

    // Moves the callback and body out of the request, so it must run once, just before the request
    // is dropped. A status below 400 counts as success, 304 included. From 400 on, `error` is set
    // but the status and body are still handed over.
    static Delivery finish(Request& request) {
        Delivery delivery{std::move(request.callback), {}};
        WebResponse& response = delivery.response;
        Outcome& outcome = request.flight.outcome;
        response.tag = request.tag;
        if (outcome.kind == Outcome::TooLarge) {
            response.error = "body larger than " + std::to_string(request.flight.limit) + " bytes";
        } else if (outcome.kind != Outcome::Done) {
            response.error = outcome.error;
        } else {
            response.statusCode = outcome.status;
            response.body = std::move(outcome.body);
            response.succeeded = outcome.status > 0 && outcome.status < 400;
            if (!response.succeeded)
                response.error = "HTTP status " + std::to_string(outcome.status);
        }
        return delivery;
    }

    void pump() {
        if (active.empty() && refused.empty() && held.empty())
            return;
        auto self = shared_from_this();  // a callback may destroy the client
        std::vector<Delivery> ready;
        // Answers go out oldest first: those held from the background, then refused starts, then
        // requests that ended since the last frame. Working on a local list lets a callback call
        // get() without disturbing the loop; whatever it starts is answered in a later frame.
        ready.swap(held);
        for (Delivery& delivery : refused)
            ready.push_back(std::move(delivery));
        refused.clear();
        double now = nowSeconds();
        for (std::size_t i = 0; i < active.size();) {
            active[i]->flight.checkTime(now);
            if (active[i]->flight.outcome.kind == Outcome::Pending) {
                ++i;
                continue;
            }
            ready.push_back(finish(*active[i]));
            // The index stays put after an erase because the next request slides into this slot.
            // With A pending, B done and C pending, B goes at index 1 and C is looked at there
            // next.
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (Director::instance().isInBackground()) {
            // `held` was emptied into `ready` above, so this assignment loses nothing and keeps
            // the order over many background frames.
            held = std::move(ready);
            return;
        }
        const std::uint64_t startGeneration = generation;
        for (Delivery& delivery : ready) {
            // A callback that cancels or destroys the client changes the generation, and the
            // remaining answers are dropped uncalled.
            if (generation != startGeneration)
                break;
            if (delivery.callback)
                delivery.callback(delivery.response);
        }
    }
};

WebClient& WebClient::instance() {
    if (!sharedClient)
        sharedClient = new WebClient;
    return *sharedClient;
}

void WebClient::destroyInstance() {
    WebClient* client = sharedClient;
    // Cleared before the delete, so that instance() never hands out a client that is being
    // destroyed. A later instance() makes a new one with default limits.
    sharedClient = nullptr;
    delete client;
}

WebClient::WebClient() : core_(std::make_shared<Core>()) {
    // The hook holds only a weak pointer, so it does not keep the core alive after the client has
    // gone.
    std::weak_ptr<Core> weak = core_;
    frameHook_ = Director::instance().addFrameHook([weak] {
        if (auto core = weak.lock())
            core->pump();
    });
}

WebClient::~WebClient() {
    Director::instance().removeFrameHook(frameHook_);
    // Needed even though the core is about to be released: when a callback destroys the client,
    // pump() still holds the core, and this makes its loop stop.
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
        core_->limits.stallTimeout = seconds < 1 ? 1 : static_cast<long>(seconds);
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

// --- The downloader -----------------------------------------------------------------------------

namespace {

struct FileTransfer {
    DownloadUnit unit;
    std::string batchId;
    // Starts at -1 so that the first frame differs from a count of 0 and reports one progress
    // event even before a byte has come.
    std::int64_t reportedReceived = -1;
    Flight flight;
};

struct ProgressEvent {
    std::string identifier;
    std::int64_t total;
    std::int64_t received;
};
struct SuccessEvent {
    std::string url;
    std::string storagePath;
    std::string identifier;
};
using Event = std::variant<ProgressEvent, SuccessEvent, DownloadError>;

DownloadError errorFor(const FileTransfer& transfer, DownloadErrorCode code, std::string message,
                       long status = 0) {
    DownloadError error;
    error.code = code;
    error.statusCode = status;
    error.message = std::move(message);
    error.url = transfer.unit.srcUrl;
    error.identifier = transfer.unit.identifier;
    error.batchId = transfer.batchId;
    return error;
}

// Writes `body` to a fresh temporary file beside `target` and renames it into place, so a
// half-written file never carries the final name.
bool writeInPlace(const std::string& target, const std::string& body) {
    std::string temp = net::detail::temporaryPattern(target);
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp() makes the file readable by its owner alone; the finished file should be readable
    // by others as well.
    fchmod(fd, 0644);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        // Until fdopen() succeeds the descriptor must be closed by hand; after that, fclose()
        // closes it.
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = body.empty() || std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // The call stands before `&& ok` so that it runs even after a failed write. In the other order
    // a failure would skip fclose() and leak the file. Both results count, since buffered bytes
    // may fail to reach the disk only here.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Whether a file may be made in the folder of `path`.
bool folderExists(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty())
        folder = "/";
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

struct Downloader::Core : std::enable_shared_from_this<Downloader::Core> {
    Downloader* owner = nullptr;  // cleared when the downloader goes
    Limits limits;
    std::vector<std::unique_ptr<FileTransfer>> active;
    std::vector<Event> refused;
    std::vector<Event> held;  // came in the background; reported in the first frame back
    std::uint64_t generation = 0;

    void start(DownloadUnit unit, const std::string& batchId) {
        auto transfer = std::make_unique<FileTransfer>();
        transfer->unit = std::move(unit);
        transfer->batchId = batchId;
        if (transfer->unit.identifier.empty())
            transfer->unit.identifier = batchId;
        const std::string& url = transfer->unit.srcUrl;
        if (!isWebUrl(url)) {
            refused.emplace_back(errorFor(*transfer, DownloadErrorCode::BadUrl,
                                          "not an http or https address: " + url));
            return;
        }
        if (!folderExists(transfer->unit.storagePath)) {
            refused.emplace_back(errorFor(*transfer, DownloadErrorCode::File,
                                          "cannot write beside " + transfer->unit.storagePath));
            return;
        }
        if (!launch(transfer->flight, url, limits)) {
            refused.emplace_back(
                errorFor(*transfer, DownloadErrorCode::Network, "could not start the transfer"));
            return;
        }
        active.push_back(std::move(transfer));
    }

    void cancelAll() {
        ++generation;
        active.clear();
        refused.clear();
        held.clear();
    }

    // The order of the tests matters: a status outside 200 to 299 is reported as HttpStatus even
    // when its body is empty. The file is already in place when the SuccessEvent is made, so
    // dropping that event later does not remove it.
    static Event finish(FileTransfer& transfer) {
        Outcome& outcome = transfer.flight.outcome;
        // Only a 2xx answer carries the file: a 304 has no body to keep.
        if (outcome.kind == Outcome::Done && (outcome.status < 200 || outcome.status > 299))
            return errorFor(transfer, DownloadErrorCode::HttpStatus,
                            "HTTP status " + std::to_string(outcome.status), outcome.status);
        if (outcome.kind == Outcome::TooLarge)
            return errorFor(transfer, DownloadErrorCode::TooLarge,
                            "file larger than " + std::to_string(transfer.flight.limit) + " bytes",
                            outcome.status);
        if (outcome.kind != Outcome::Done)
            return errorFor(transfer, DownloadErrorCode::Network, outcome.error);
        if (outcome.body.empty())
            return errorFor(transfer, DownloadErrorCode::Empty, "the answer had no body",
                            outcome.status);
        const std::string& target = transfer.unit.storagePath;
        if (!writeInPlace(target, outcome.body))
            return errorFor(transfer, DownloadErrorCode::File, "cannot write " + target,
                            outcome.status);
        return SuccessEvent{transfer.unit.srcUrl, target, transfer.unit.identifier};
    }

    void deliver(Event& event) {
        if (!owner)
            return;
        if (auto* progress = std::get_if<ProgressEvent>(&event)) {
            // The callback is copied before the call, so it may replace the downloader's handler,
            // or destroy the downloader, while it is running. An event without a handler is
            // dropped.
            if (auto callback = owner->onProgress)
                callback(progress->identifier, progress->total, progress->received);
        } else if (auto* success = std::get_if<SuccessEvent>(&event)) {
            if (auto callback = owner->onSuccess)
                callback(success->url, success->storagePath, success->identifier);
        } else if (auto callback = owner->onError) {
            callback(std::get<DownloadError>(event));
        }
    }

    void pump() {
        if (active.empty() && refused.empty() && held.empty())
            return;
        auto self = shared_from_this();  // a callback may destroy the downloader
        std::vector<Event> ready;
        ready.swap(held);
        for (Event& event : refused)
            ready.push_back(std::move(event));
        refused.clear();
        double now = nowSeconds();
        std::vector<std::unique_ptr<FileTransfer>> finished;
        for (std::size_t i = 0; i < active.size();) {
            FileTransfer& transfer = *active[i];
            transfer.flight.checkTime(now);
            if (transfer.flight.received != transfer.reportedReceived) {
                transfer.reportedReceived = transfer.flight.received;
                ready.emplace_back(ProgressEvent{transfer.unit.identifier, transfer.flight.total,
                                                 transfer.flight.received});
            }
            if (transfer.flight.outcome.kind == Outcome::Pending) {
                ++i;
                continue;
            }
            finished.push_back(std::move(active[i]));
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Finished after the loop, so a transfer's last progress event always precedes its success
        // or error. Files are written here in the background as well; only the reports wait.
        for (auto& transfer : finished)
            ready.push_back(finish(*transfer));
        if (Director::instance().isInBackground()) {
            held = std::move(ready);
            return;
        }
        const std::uint64_t startGeneration = generation;
        for (Event& event : ready) {
            if (generation != startGeneration)
                break;
            deliver(event);
        }
    }
};

Downloader::Downloader() : core_(std::make_shared<Core>()) {
    core_->owner = this;
    std::weak_ptr<Core> weak = core_;
    frameHook_ = Director::instance().addFrameHook([weak] {
        if (auto core = weak.lock())
            core->pump();
    });
}

Downloader::~Downloader() {
    Director::instance().removeFrameHook(frameHook_);
    core_->owner = nullptr;
    core_->cancelAll();
}

void Downloader::download(const std::string& url, const std::string& storagePath,
                          const std::string& identifier) {
    core_->start(DownloadUnit{url, storagePath, identifier}, std::string());
}

void Downloader::downloadBatch(const std::vector<DownloadUnit>& units, const std::string& batchId) {
    for (const DownloadUnit& unit : units)
        core_->start(unit, batchId);
}

void Downloader::setConnectionTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.connectTimeout = seconds;
}
double Downloader::connectionTimeout() const {
    return core_->limits.connectTimeout;
}
void Downloader::setStallTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.stallTimeout = seconds < 1 ? 1 : static_cast<long>(seconds);
}
void Downloader::setTotalTimeout(double seconds) {
    if (seconds > 0)
        core_->limits.totalTimeout = seconds;
}
void Downloader::setMaxFileBytes(std::size_t bytes) {
    core_->limits.maxBodyBytes = bytes;
}
std::size_t Downloader::pendingCount() const {
    // Progress events held from the background are left out, as they end no download: three of
    // them and one success count as 1.
    std::size_t held = std::count_if(core_->held.begin(), core_->held.end(), [](const Event& e) {
        return !std::holds_alternative<ProgressEvent>(e);
    });
    return core_->active.size() + core_->refused.size() + held;
}
void Downloader::cancelAll() {
    core_->cancelAll();
}

}  // namespace engine
