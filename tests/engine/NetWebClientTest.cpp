// The web client against the loopback test server: statuses and bodies, schemes and redirects,
// the size limit, time-outs, cancelling, and callbacks only on the main thread inside a frame.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/WebAddress.h"
#include "engine/net/WebClient.h"
#include "support/PromoServer.h"

using namespace engine;
using testsupport::runFramesUntil;

namespace {

// Runs the web client end to end against a local server started for each fixture test, and checks
// what its callbacks receive and when. Replies are handed over inside the director's frames, so
// nothing arrives until a test turns the main loop: fetch() sends one request and runs frames
// until it is answered, while other tests step the frames themselves to watch the timing. Reply
// keeps a call count beside the response, which tells a missing answer from a repeated one. The
// shared client is destroyed after each fixture test, so no request of one test can answer during
// the next. The address test needs neither server nor client.
struct Reply {
    int calls = 0;
    WebResponse response;
};

class NetWebClient : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the test body be skipped, so no test runs without its server.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error(); }
    // Pending callbacks refer to locals of the finished test, so those of the shared client must
    // be dropped here.
    void TearDown() override { WebClient::destroyInstance(); }

    // Sends one GET and runs frames until its reply arrived (bounded by `seconds`).
    Reply fetch(WebClient& client, const std::string& url, double seconds = 5) {
        Reply reply;
        client.get(url, "probe", [&reply](const WebResponse& response) {
            ++reply.calls;
            reply.response = response;
        });
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value. After a time-out the caller gets a Reply with calls at 0.
        EXPECT_TRUE(runFramesUntil([&] { return reply.calls > 0; }, seconds)) << url;
        return reply;
    }

    testsupport::PromoServer server;
};

struct StatusCase {
    const char* path;
    bool succeeded;
    long status;
    const char* body;
};

TEST_F(NetWebClient, ReportsStatusAndBodyOfEachAnswer) {
    // An HTTP error such as 404 fails but keeps its status and body; status 0 means that no
    // complete answer came. A 204 succeeds with an empty body, and a followed redirect reports the
    // status of its target, 200.
    const StatusCase cases[] = {
        {"/status/200", true, 200, "status 200\n"},
        {"/status/204", true, 204, ""},
        {"/status/404", false, 404, "status 404\n"},
        {"/status/500", false, 500, "status 500\n"},
        {"/redirect", true, 200, "status 200\n"},
        // A redirect may not leave the web: the transfer fails and nothing is read.
        {"/redirect-file", false, 0, ""},
        // Announced more than it sent: no status, so a check for 200 alone is safe.
        {"/cut", false, 0, ""},
    };
    WebClient client;
    for (const StatusCase& c : cases) {
        Reply reply = fetch(client, server.url(c.path));
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.response.tag, "probe");
        EXPECT_EQ(reply.response.succeeded, c.succeeded);
        EXPECT_EQ(reply.response.statusCode, c.status);
        EXPECT_EQ(reply.response.body, c.body);
        // An error text accompanies every failure and no success.
        EXPECT_EQ(reply.response.error.empty(), c.succeeded);
    }
}

TEST_F(NetWebClient, RefusesAddressesThatAreNotWebAddressesAtTheNextFrame) {
    WebClient client;
    for (const char* url :
         {"file:///etc/hostname", "ftp://127.0.0.1/x", "", "http://", "gopher://127.0.0.1:70/"}) {
        SCOPED_TRACE(url);
        int calls = 0;
        WebResponse seen;
        client.get(url, "bad", [&](const WebResponse& response) {
            ++calls;
            seen = response;
        });
        // Even a refusal that needs no network waits for a frame, so a caller can finish its own
        // bookkeeping after get() before the callback runs.
        EXPECT_EQ(calls, 0) << "answered inside get()";
        // One frame must be enough, as there is no transfer to wait for.
        Director::instance().mainLoop(1.0 / 30);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(seen.succeeded);
        EXPECT_EQ(seen.statusCode, 0);
        EXPECT_FALSE(seen.error.empty());
    }
    EXPECT_EQ(server.requestLog().size(), 0u);
}

// The one address test of both back ends, the command line and the promotion server's texts: a
// web scheme, a host, and no space or control byte; and the narrower one of a page served over
// https.
TEST(NetWebAddress, TakesOnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* url;
        bool web, secure;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9/x", true, false},
        {"HTTPS://example.org", true, true},
        {"https://user@example.org/p?q#f", true, true},
        {"http://", false, false},
        {"https://", false, false},
        {"http:///x", false, false},
        {"http://:80/x", false, false},
        {"https://:443/x", false, false},
        {"http://user@/x", false, false},
        {"file:///etc/hostname", false, false},
        {"ftp://127.0.0.1/x", false, false},
        {"//h/p.png", false, false},
        {"http://h/a b.png", false, false},
        {"https://h/a b.png", false, false},
        {"http://h/\x01.png", false, false},
        {"http://h/\x7f", false, false},
        {"http://h/x\n", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::isWebUrl(c.url), c.web) << c.url;
        EXPECT_EQ(net::isSecureWebUrl(c.url), c.secure) << c.url;
    }
}

TEST_F(NetWebClient, FailsABodyLargerThanTheLimit) {
    WebClient client;
    client.setMaxBodyBytes(1000);
    // Exactly 1000 bytes still pass, so the limit itself is allowed and 1001 is the first size to
    // fail.
    EXPECT_TRUE(fetch(client, server.url("/bytes/1000")).response.succeeded);
    for (const char* path : {"/bytes/1001", "/stream/5000"}) {
        SCOPED_TRACE(path);
        Reply reply = fetch(client, server.url(path));
        EXPECT_FALSE(reply.response.succeeded);
        // Although the server did begin to answer, neither its status nor a part of the body is
        // passed on.
        EXPECT_EQ(reply.response.statusCode, 0);
        EXPECT_TRUE(reply.response.body.empty());
        EXPECT_NE(reply.response.error.find("larger than 1000"), std::string::npos);
    }
}

TEST_F(NetWebClient, DefaultLimitIsFourMebibytes) {
    WebClient client;
    EXPECT_EQ(client.maxBodyBytes(), 4u * 1024 * 1024);
    // 4 * 1024 * 1024 is 4194304, so this body fits exactly, and the streamed one below is a
    // single byte too long.
    Reply whole = fetch(client, server.url("/bytes/4194304"), 10);
    EXPECT_TRUE(whole.response.succeeded);
    EXPECT_EQ(whole.response.body.size(), 4194304u);
    EXPECT_FALSE(fetch(client, server.url("/stream/4194305"), 10).response.succeeded);
}

TEST_F(NetWebClient, GivesUpOnAServerThatNeverAnswers) {
    WebClient client;
    // Far below the 6 seconds that fetch() allows, so the reply has to come from the client's own
    // limit.
    client.setStallTimeout(1);
    auto started = std::chrono::steady_clock::now();
    Reply reply = fetch(client, server.url("/hang"), 6);
    double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(reply.response.succeeded);
    EXPECT_EQ(reply.response.statusCode, 0);
    // Rules out a request that failed at once for another reason; a little less than the full
    // second leaves room for timer rounding.
    EXPECT_GE(waited, 0.9);
}

// A byte a second keeps the stall check quiet; the total limit ends the request all the same.
TEST_F(NetWebClient, GivesUpOnAServerThatDripsItsAnswer) {
    WebClient client;
    // The limits are set apart on purpose: the total of 2 seconds runs out before the stall limit
    // of 5 and before the 8 that fetch() waits, so it alone can end this request.
    client.setStallTimeout(5);
    client.setTotalTimeout(2);
    EXPECT_EQ(client.totalTimeout(), 2);
    Reply reply = fetch(client, server.url("/drip/100"), 8);
    EXPECT_EQ(reply.calls, 1);
    EXPECT_FALSE(reply.response.succeeded);
    EXPECT_EQ(reply.response.statusCode, 0);
    // The bytes that did arrive in those two seconds are discarded with the failed request.
    EXPECT_TRUE(reply.response.body.empty());
}

TEST_F(NetWebClient, GivesUpConnectingAfterTheConnectTimeout) {
    // A listener whose queue is full drops new connection attempts, so connecting never ends.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname reads it back for the address
    // used below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Nothing ever accepts these connections, so they fill the queue and stay there. They are
    // non-blocking because those that no longer fit would otherwise hang the test itself.
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    WebClient client;
    // With 30 seconds for a stall, an end between 0.4 and 3 seconds can only come from this half
    // second.
    client.setConnectTimeout(0.5);
    client.setStallTimeout(30);
    auto started = std::chrono::steady_clock::now();
    Reply reply =
        fetch(client, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 6);
    double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(reply.response.succeeded);
    EXPECT_GE(waited, 0.4);
    EXPECT_LT(waited, 3.0);
    for (int fd : fillers)
        close(fd);
    close(listener);
}

TEST_F(NetWebClient, AnswersOnTheMainThreadOnlyInsideAFrame) {
    WebClient client;
    // True only while mainLoop runs, so a callback made from within get() or during the sleep
    // fails the check.
    bool insideFrame = false;
    int calls = 0;
    auto check = [&](const WebResponse&) {
        ++calls;
        EXPECT_TRUE(insideFrame);
        EXPECT_TRUE(Director::instance().isMainThread());
    };
    client.get(server.url("/status/200"), "a", check);
    client.get("file:///etc/hostname", "b", check);
    EXPECT_EQ(calls, 0);
    // Both requests await their callback, but only the first is a transfer; the refused address
    // never becomes one.
    EXPECT_EQ(client.pendingCount(), 2u);
    EXPECT_EQ(net::transfersInFlight(), 1u);
    // A lost reply ends the loop and fails the count below instead of hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 2 && std::chrono::steady_clock::now() < deadline) {
        insideFrame = true;
        Director::instance().mainLoop(1.0 / 30);
        insideFrame = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(net::transfersInFlight(), 0u);
}

TEST_F(NetWebClient, ARequestFinishingInTheBackgroundIsAnsweredInTheFirstFrameBack) {
    WebClient client;
    Reply reply;
    client.get(server.url("/status/200"), "away", [&reply](const WebResponse& response) {
        ++reply.calls;
        reply.response = response;
    });
    Director& director = Director::instance();
    director.enterBackground();
    testsupport::runTransfersInTheBackground(5);
    EXPECT_EQ(net::transfersInFlight(), 0u) << "the transfer finished in the background";
    EXPECT_EQ(reply.calls, 0);
    // The transfer is over, yet the request stays pending until its callback has run, which needs
    // a frame.
    EXPECT_EQ(client.pendingCount(), 1u);
    director.enterForeground();
    // Just one frame: the stored answer must not take a second.
    director.mainLoop(1.0 / 30);
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.response.body, "status 200\n");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(NetWebClient, DestroyingTheSharedClientDropsPendingCallbacks) {
    int calls = 0;
    WebClient::instance().get(server.url("/status/200"), "late",
                              [&](const WebResponse&) { ++calls; });
    WebClient::instance().get("ftp://x/", "refused", [&](const WebResponse&) { ++calls; });
    // The refused address started no transfer, so only the first request counts.
    EXPECT_EQ(net::transfersInFlight(), 1u);
    WebClient::destroyInstance();
    EXPECT_EQ(net::transfersInFlight(), 0u);
    // Gives dropped callbacks several frames in which they would show themselves if they were
    // still queued.
    testsupport::runFramesFor(0.3);
    EXPECT_EQ(calls, 0);

    // A fresh shared client works, with default settings again.
    WebClient::instance().setConnectTimeout(4);
    WebClient::destroyInstance();
    // The 4 seconds went with the destroyed client; the next call to instance() builds one with
    // the defaults.
    EXPECT_EQ(WebClient::instance().connectTimeout(), net::kDefaultConnectTimeout);
    EXPECT_TRUE(fetch(WebClient::instance(), server.url("/status/200")).response.succeeded);
}

TEST_F(NetWebClient, CallbackMayDestroyTheClientAndDropTheRest) {
    int calls = 0;
    // Both refusals are ready in the same frame; the first callback ends the client.
    WebClient::instance().get("ftp://a/", "first", [&](const WebResponse&) {
        ++calls;
        // The client ends while it is handing out replies, so after this callback the delivery may
        // touch neither the client nor its remaining replies.
        WebClient::destroyInstance();
    });
    WebClient::instance().get("ftp://b/", "second", [&](const WebResponse&) { ++calls; });
    testsupport::runFramesFor(0.2);
    EXPECT_EQ(calls, 1);
}

TEST_F(NetWebClient, CallbackMaySendTheNextRequest) {
    WebClient client;
    std::vector<std::string> tags;
    client.get(server.url("/status/200"), "first", [&](const WebResponse& first) {
        tags.push_back(first.tag);
        // Adds a request to the same client while it is still delivering, so the delivery has to
        // cope with its list growing. The second reply needs a transfer of its own and arrives in
        // a later frame.
        client.get(server.url("/status/201"), "second",
                   [&](const WebResponse& second) { tags.push_back(second.tag); });
    });
    EXPECT_TRUE(runFramesUntil([&] { return tags.size() == 2; }, 5));
    EXPECT_EQ(tags, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
