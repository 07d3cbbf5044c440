// The browser's transfer backend against the test server's answers, in a real browser: the web
// client's replies, errors, limits and time-outs, and the downloader's files put in place only
// when whole. Each case starts its transfers and is checked once they have all answered (or
// after its deadline); the page's console gets one line a case and "N passed, N failed".
#include <emscripten/emscripten.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/Downloader.h"
#include "engine/net/Transfers.h"
#include "engine/net/WebClient.h"

namespace fs = std::filesystem;
using engine::Director;
using engine::Downloader;
using engine::DownloadError;
using engine::DownloadErrorCode;
using engine::WebClient;
using engine::WebResponse;

namespace {

// Set once in main before the first frame. The cases read it when they start, not when they are
// built.
std::string origin;  // "http://127.0.0.1:PORT", from the page

// A file that cannot be opened reads as an empty text, so comparing with the expected content also
// catches a missing file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// a download can touch it. Earlier content is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Looks at the folder's direct entries only. The folder must exist, as this form of
// directory_iterator throws when it cannot open it.
bool hasLeftovers(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".download-") != std::string::npos)
            return true;
    return false;
}

// One test as three closures over shared state, driven by frame(): start once, done on each later
// frame until it answers true or the deadline passes, then check once. The state sits behind a
// shared_ptr that the closures capture, so a Case can be copied or moved into the list without
// losing it.
struct Case {
    std::string name;
    // Counted in frames on which done() answered false. At 30 frames a second, 240 is about eight
    // seconds.
    int deadlineFrames;
    // Starts the case; `done()` tells whether it has everything it waits for.
    std::function<void()> start;
    // Asked at most once a frame, so it may keep a count of its own, as cancelCase does.
    std::function<bool()> done;
    // Answers an empty text when the case holds, else what was wrong.
    std::function<std::string()> check;
};

// --- The web client ------------------------------------------------------------------------------

struct ClientCase {
    std::unique_ptr<WebClient> client;
    std::vector<WebResponse> replies;
    // Set when a reply comes while get() is still on the stack. expectReply fails the case for it,
    // whatever the reply holds.
    bool answeredInsideGet = false;
    bool inGet = false;

    // The handler keeps a bare `this`, so the ClientCase must stay at one address while the client
    // can still answer. The cases hold it by shared_ptr and drop the client in check().
    void get(const std::string& url, const std::string& tag) {
        inGet = true;
        client->get(url, tag, [this](const WebResponse& r) {
            if (inGet)
                answeredInsideGet = true;
            replies.push_back(r);
        });
        inGet = false;
    }
};

// Answers an empty text when the reply is as expected. A reply from inside get() or a wrong number
// of replies ends the comparison at once, since there is no single reply to judge. After that all
// differing fields are gathered into one message.
std::string expectReply(const ClientCase& c, bool succeeded, long status, const std::string& body,
                        const std::string& errorPart) {
    if (c.answeredInsideGet)
        return "answered from within get()";
    if (c.replies.size() != 1)
        return std::to_string(c.replies.size()) + " replies";
    const WebResponse& r = c.replies[0];
    std::ostringstream why;
    if (r.tag != "t")
        why << " tag '" << r.tag << "'";
    if (r.succeeded != succeeded)
        why << " succeeded " << r.succeeded;
    if (r.statusCode != status)
        why << " status " << r.statusCode;
    if (r.body != body)
        why << " body '" << r.body.substr(0, 40) << "'";
    // Searching for an empty text always succeeds, so an empty `errorPart` needs the second test:
    // it then demands that there be no error at all.
    if (r.error.find(errorPart) == std::string::npos || (errorPart.empty() && !r.error.empty()))
        why << " error '" << r.error << "'";
    return why.str();
}

// One request to `path` (under the server, unless it has a scheme) with limits set by `tune`.
Case clientCase(std::string name, std::string path, std::function<void(WebClient&)> tune,
                bool succeeded, long status, std::string body, std::string errorPart) {
    auto c = std::make_shared<ClientCase>();
    Case result;
    result.name = std::move(name);
    result.deadlineFrames = 30 * 8;
    result.start = [c, path, tune] {
        c->client = std::make_unique<WebClient>();
        // A case without limits passes nullptr, which makes an empty function that tests false
        // here.
        if (tune)
            tune(*c->client);
        c->get(path.find("://") == std::string::npos ? origin + path : path, "t");
    };
    result.done = [c] { return !c->replies.empty(); };
    result.check = [c, succeeded, status, body, errorPart] {
        // The reply is judged before the client is released. This also runs after a missed
        // deadline, where releasing the client is all that matters.
        std::string why = expectReply(*c, succeeded, status, body, errorPart);
        c->client.reset();
        return why;
    };
    return result;
}

Case cancelCase() {
    auto c = std::make_shared<ClientCase>();
    auto frames = std::make_shared<int>(0);
    Case result;
    result.name = "cancelAll drops a request: no reply, nothing in flight";
    result.deadlineFrames = 60;
    result.start = [c] {
        c->client = std::make_unique<WebClient>();
        c->get(origin + "/answer/bytes/10", "t");
        c->client->cancelAll();
    };
    // Nothing is expected to arrive, so the case just waits to give a stray reply time to show.
    // The 46th call is the first to answer true (46 > 45), which stays within the deadline of 60
    // frames.
    result.done = [frames] { return ++*frames > 45; };
    result.check = [c] {
        std::string why;
        // The counts are read while the client still exists, so they show what cancelAll did and
        // not what destroying the client does.
        if (!c->replies.empty())
            why = "a reply came";
        else if (c->client->pendingCount() != 0 || engine::net::transfersInFlight() != 0)
            why = "still pending";
        c->client.reset();
        return why;
    };
    return result;
}

// --- The downloader ------------------------------------------------------------------------------

struct DownloadCase {
    std::unique_ptr<Downloader> downloader;
    std::vector<std::string> succeeded;  // identifiers
    std::vector<DownloadError> errors;
    std::size_t expected = 1;
    // Successes and errors both count, so a failed download ends the wait as soon as a good one.
    std::size_t answers() const { return succeeded.size() + errors.size(); }
};

constexpr const char* kFolder = "/tmp/downloads";
const std::string kTarget = std::string(kFolder) + "/file.txt";

// A download of `path` onto a target holding "old", with limits set by `tune`; `expect` checks.
Case downloadCase(std::string name, std::string path, std::string target,
                  std::function<void(Downloader&)> tune,
                  std::function<std::string(const DownloadCase&)> expect) {
    auto c = std::make_shared<DownloadCase>();
    Case result;
    result.name = std::move(name);
    result.deadlineFrames = 30 * 8;
    result.start = [c, path, target, tune] {
        // Each case starts from an empty folder, so files of an earlier case cannot pass for this
        // one's result or for its leftovers.
        fs::remove_all(kFolder);
        fs::create_directories(kFolder);
        writeFile(kTarget, "old");
        c->downloader = std::make_unique<Downloader>();
        // The handlers hold the case, and the case holds the downloader that stores them. That
        // ring keeps all of it alive until check() resets the downloader, so check() must run even
        // for a case that timed out.
        c->downloader->onSuccess = [c](const std::string&, const std::string&,
                                       const std::string& id) { c->succeeded.push_back(id); };
        c->downloader->onError = [c](const DownloadError& e) { c->errors.push_back(e); };
        if (tune)
            tune(*c->downloader);
        c->downloader->download(origin + path, target, "id");
    };
    result.done = [c] { return c->answers() >= c->expected; };
    result.check = [c, expect] {
        std::string why = expect(*c);
        // Looked at while the downloader still exists, so a temporary file must be gone by the
        // time the answer comes, not merely once the downloader is destroyed. A failure found by
        // `expect` is reported first.
        if (why.empty() && hasLeftovers(kFolder))
            why = "a temporary file was left";
        c->downloader.reset();
        return why;
    };
    return result;
}

// Expects exactly one error, no success, and the "old" text still in kTarget. That last test holds
// even for the case whose own target lies in a missing folder, because start writes kTarget every
// time.
std::string expectError(const DownloadCase& c, DownloadErrorCode code, long status) {
    if (c.errors.size() != 1 || !c.succeeded.empty())
        return std::to_string(c.errors.size()) + " errors, " + std::to_string(c.succeeded.size()) +
               " successes";
    const DownloadError& e = c.errors[0];
    if (e.code != code || e.statusCode != status || e.identifier != "id")
        return "code " + std::to_string(static_cast<int>(e.code)) + " status " +
               std::to_string(e.statusCode) + " id '" + e.identifier + "': " + e.message;
    if (readFile(kTarget) != "old")
        return "the older file was changed";
    return "";
}

Case batchCase() {
    auto c = std::make_shared<DownloadCase>();
    c->expected = 2;
    Case result;
    result.name = "a batch: each unit in place, units without an identifier get the batch's";
    result.deadlineFrames = 30 * 8;
    result.start = [c] {
        fs::remove_all(kFolder);
        fs::create_directories(kFolder);
        c->downloader = std::make_unique<Downloader>();
        c->downloader->onSuccess = [c](const std::string&, const std::string&,
                                       const std::string& id) { c->succeeded.push_back(id); };
        c->downloader->onError = [c](const DownloadError& e) { c->errors.push_back(e); };
        // The first unit has an empty identifier and should answer as "batch"; the second keeps
        // its own "b".
        c->downloader->downloadBatch(
            {{origin + "/answer/bytes/3", std::string(kFolder) + "/a", ""},
             {origin + "/answer/bytes/4", std::string(kFolder) + "/b", "b"}},
            "batch");
    };
    result.done = [c] { return c->answers() >= 2; };
    result.check = [c] {
        std::string why;
        // The two transfers may finish in either order, so both orders of the identifiers are
        // accepted.
        bool ids =
            c->succeeded.size() == 2 && ((c->succeeded[0] == "batch" && c->succeeded[1] == "b") ||
                                         (c->succeeded[0] == "b" && c->succeeded[1] == "batch"));
        if (!ids || !c->errors.empty())
            why = std::to_string(c->succeeded.size()) + " successes, " +
                  std::to_string(c->errors.size()) + " errors";
        else if (readFile(std::string(kFolder) + "/a") != "xxx" ||
                 readFile(std::string(kFolder) + "/b") != "xxxx")
            why = "the files do not hold what was served";
        c->downloader.reset();
        return why;
    };
    return result;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    // Short limits, so that the client's own time-out ends the request before the case's deadline
    // does.
    auto stall = [](WebClient& c) {
        c.setConnectTimeout(1);
        c.setStallTimeout(1);
    };
    cases.push_back(clientCase("a reply arrives whole with its status", "/answer/bytes/10", nullptr,
                               true, 200, "xxxxxxxxxx", ""));
    cases.push_back(clientCase("an error status is a failure that keeps its body",
                               "/answer/status/404", nullptr, false, 404, "status 404",
                               "HTTP status 404"));
    // A status of 0 stands for no HTTP answer. The refusal must still come through the handler
    // after get() has returned, or expectReply reports it.
    cases.push_back(clientCase("a non-web address fails at a later frame", "ftp://127.0.0.1/x",
                               nullptr, false, 0, "", "not an http or https address"));
    cases.push_back(clientCase(
        "a body over the limit fails", "/answer/bytes/1000",
        [](WebClient& c) { c.setMaxBodyBytes(100); }, false, 0, "", "body larger than 100 bytes"));
    cases.push_back(clientCase("a server that goes silent times out", "/answer/stall", stall, false,
                               0, "", "timed out"));
    // Only the total limit is shortened, and the expected text "s in all" tells this time-out from
    // the one for silence.
    cases.push_back(clientCase(
        "a server that keeps dripping times out in all", "/answer/drip",
        [](WebClient& c) { c.setTotalTimeout(1); }, false, 0, "", "s in all"));
    cases.push_back(cancelCase());

    cases.push_back(downloadCase("a download replaces the file only when whole", "/answer/bytes/5",
                                 kTarget, nullptr, [](const DownloadCase& c) -> std::string {
                                     if (c.succeeded != std::vector<std::string>{"id"})
                                         return "no success" + (c.errors.empty()
                                                                    ? std::string()
                                                                    : ": " + c.errors[0].message);
                                     return readFile(kTarget) == "xxxxx" ? "" : "wrong content";
                                 }));
    cases.push_back(downloadCase(
        "an error status keeps the older file", "/answer/status/404", kTarget, nullptr,
        [](const DownloadCase& c) { return expectError(c, DownloadErrorCode::HttpStatus, 404); }));
    // 100 bytes are served against a limit of 10. The expected status is 0, not the server's, and
    // the older file must remain.
    cases.push_back(downloadCase(
        "a file over the limit is refused", "/answer/bytes/100", kTarget,
        [](Downloader& d) { d.setMaxFileBytes(10); },
        [](const DownloadCase& c) { return expectError(c, DownloadErrorCode::TooLarge, 0); }));
    cases.push_back(downloadCase(
        "a silent server times out", "/answer/stall", kTarget,
        [](Downloader& d) {
            d.setConnectionTimeout(1);
            d.setStallTimeout(1);
        },
        [](const DownloadCase& c) { return expectError(c, DownloadErrorCode::Network, 0); }));
    cases.push_back(downloadCase(
        "a dripping server times out in all", "/answer/drip", kTarget,
        [](Downloader& d) { d.setTotalTimeout(1); },
        [](const DownloadCase& c) { return expectError(c, DownloadErrorCode::Network, 0); }));
    // No body is no file: the older one stays.
    for (auto answer : {std::pair{"/answer/bytes/0", 200L}, {"/answer/status/204", 204L}}) {
        // Copied into a local so that the check can capture it by value; the check runs long after
        // this loop has ended. Unlike the other refusals of a received body, Empty is expected to
        // carry the server's status, 200 or 204.
        long status = answer.second;
        cases.push_back(
            downloadCase(std::string("an answer without a body is Empty: ") + answer.first,
                         answer.first, kTarget, nullptr, [status](const DownloadCase& c) {
                             return expectError(c, DownloadErrorCode::Empty, status);
                         }));
    }
    // The downloader is expected to report the missing folder, not to create it.
    cases.push_back(downloadCase(
        "a target folder that does not exist is a file error", "/answer/bytes/5",
        std::string(kFolder) + "/missing/file.txt", nullptr,
        [](const DownloadCase& c) { return expectError(c, DownloadErrorCode::File, 0); }));
    cases.push_back(batchCase());
    return cases;
}

// The browser's requests still under way (counted by the page, transfer-test-pre.js).
int openBrowserRequests() {
    return EM_ASM_INT({ return Module.openRequests; });
}

struct Run {
    std::vector<Case> cases;
    std::size_t index = 0;
    bool started = false;
    int frames = 0;
    int passed = 0;
    int failed = 0;
    // Frames run after the last case, so what the browser still calls back with comes (and
    // faults, if it does) before the tally.
    int settleFrames = 30;
};
// Global because the main loop's callback takes no arguments and the state must last from one
// frame to the next.
Run run;

// One step of the whole run. The cases go strictly one after another, which lets them share the
// download folder and lets the transfer and request counts be read as belonging to the current
// case.
void frame() {
    // Runs before the case is looked at, so replies delivered in this frame are seen by done() in
    // the same call.
    Director::instance().mainLoop(1.0 / 30);
    if (run.index >= run.cases.size()) {
        // With 30 to start with, thirty calls return here and the thirty-first prints the tally
        // and stops the loop.
        if (run.settleFrames-- > 0)
            return;
        std::printf("%d passed, %d failed\n", run.passed, run.failed);
        std::fflush(stdout);
        emscripten_cancel_main_loop();
        return;
    }
    Case& c = run.cases[run.index];
    if (!run.started) {
        c.start();
        run.started = true;
        run.frames = 0;
        // The starting frame is not judged: done() is first asked after the engine has run another
        // frame.
        return;
    }
    bool done = c.done();
    // A case that is done on its last frame still passes, as the frame is counted only when done()
    // answers false. With a deadline of 240, the 240th false answer falls through as a time-out.
    if (!done && ++run.frames < c.deadlineFrames)
        return;
    std::string why = done ? c.check() : "no answer in time";
    if (!done)
        c.check();  // releases what the case made
    // Each case's transfers have ended or been closed by now: none may leave the browser's
    // request running, to go on writing to a transfer that is gone.
    if (why.empty() && openBrowserRequests() != 0)
        why = std::to_string(openBrowserRequests()) + " browser requests still open";
    if (why.empty())
        ++run.passed;
    else
        ++run.failed;
    std::printf("%s %s%s\n", why.empty() ? "ok  " : "FAIL", c.name.c_str(),
                why.empty() ? "" : (": " + why).c_str());
    std::fflush(stdout);
    // Moved on only after the report, because `c` refers to the entry at the current index.
    ++run.index;
    run.started = false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        // Prints a tally here too, so whoever reads the console for the final count sees a failure
        // instead of waiting for one.
        std::printf("transfer test: the page gives no server address\n0 passed, 1 failed\n");
        return 1;
    }
    origin = argv[1];
    run.cases = allCases();
    // The rate of 30 matches the 1/30 s step in frame(). The last argument makes the call simulate
    // an endless loop: it leaves main by unwinding, so the return below is not reached and
    // whatever the frames use must live outside main's locals.
    emscripten_set_main_loop(frame, 30, 1);
    return 0;
}
