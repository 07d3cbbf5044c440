// The downloader against the loopback test server: files land whole or not at all, each
// failure is reported with its own unit, and destroying the downloader cancels quietly.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/net/Downloader.h"
#include "support/PromoServer.h"

using namespace engine;
using testsupport::runFramesUntil;
namespace fs = std::filesystem;

namespace {

// Drives a Downloader through real transfers into a fresh temporary folder and compares what its
// callbacks report with what is on disk. The fixture routes the three callbacks into an Outcome; a
// test starts a download and then pumps director frames, because results are delivered inside
// frames and not from download() itself. Listing the folder afterwards shows both the finished
// files and a stray temporary one. Tests about lifetime build their own Downloader so that they
// can destroy it midway.
struct Outcome {
    std::vector<std::string> succeeded;  // identifiers
    std::vector<DownloadError> errors;
    std::vector<std::int64_t> progress;  // downloaded bytes, in order
    // Successes and failures both count, so a wait ends on either and the test then checks which
    // one came. Progress calls do not count.
    std::size_t finished() const { return succeeded.size() + errors.size(); }
};

class NetDownloader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.error();
        std::string pattern = (fs::temp_directory_path() / "netdownloader-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in the buffer it is given, so it needs the writable
        // pattern.data(), and folder can be set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        downloader.onSuccess = [this](const std::string& url, const std::string& path,
                                      const std::string& identifier) {
            EXPECT_TRUE(Director::instance().isMainThread());
            // Checked inside the callback because the file must already stand under its final name
            // when success is reported.
            EXPECT_TRUE(fs::exists(path)) << url;
            outcome.succeeded.push_back(identifier);
        };
        downloader.onError = [this](const DownloadError& error) {
            outcome.errors.push_back(error);
        };
        downloader.onProgress = [this](const std::string&, std::int64_t, std::int64_t bytes) {
            outcome.progress.push_back(bytes);
        };
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string target(const std::string& name) const { return (folder / name).string(); }
    // Every file in the folder: no temporary file may be left behind.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order; sorting lets tests compare with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts from the start of the outcome, not from this call: a second download in the same test
    // waits for 2. More results than asked for also end the wait, so tests check the exact counts
    // afterwards.
    bool waitFor(std::size_t finished, double seconds = 5) {
        return runFramesUntil([&] { return outcome.finished() >= finished; }, seconds);
    }

    testsupport::PromoServer server;
    fs::path folder;
    Downloader downloader;
    // Declared last and so destroyed before downloader, while the callbacks still refer to it.
    // This depends on the downloader's destructor running no callback.
    Outcome outcome;
};

// A file that cannot be opened reads as an empty string, just like an empty file, so a test for
// absence has to list the folder instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(NetDownloader, PutsTheWholeFileInPlaceAndReportsProgress) {
    downloader.download(server.url("/bytes/5000"), target("five.bin"), "five");
    EXPECT_TRUE(outcome.succeeded.empty());
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(outcome.succeeded, std::vector<std::string>{"five"});
    EXPECT_EQ(readFile(target("five.bin")), std::string(5000, 'x'));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"five.bin"});
    ASSERT_FALSE(outcome.progress.empty());
    // Just the last value is fixed; how many progress calls come before it depends on how the data
    // arrives.
    EXPECT_EQ(outcome.progress.back(), 5000);
    // The two counts differ: a transfer that finished in the background is no longer in flight,
    // but its unit stays pending until a frame reports it. Here both must be back at 0.
    EXPECT_EQ(downloader.pendingCount(), 0u);
    EXPECT_EQ(net::transfersInFlight(), 0u);
}

struct FailureCase {
    const char* path;
    DownloadErrorCode code;
    // The HTTP status seen before the failure, kept even when the fault is not an HTTP one: a cut
    // or oversized transfer still carries its 200, a refused redirect its 302.
    long status;
};

TEST_F(NetDownloader, FailedTransfersLeaveNothingUnderTheTargetName) {
    // Holds for all the cases below. /bytes/5001 is one byte over, so a limit check that is off by
    // one fails here; /stream/6000 is over by 1000.
    downloader.setMaxFileBytes(5000);
    const FailureCase cases[] = {
        {"/status/404", DownloadErrorCode::HttpStatus, 404},
        {"/status/503", DownloadErrorCode::HttpStatus, 503},
        {"/cut", DownloadErrorCode::Network, 200},
        {"/bytes/5001", DownloadErrorCode::TooLarge, 200},
        {"/stream/6000", DownloadErrorCode::TooLarge, 200},
        {"/redirect-file", DownloadErrorCode::Network, 302},
        // Answers without a file: nothing to put in place, and not a success either.
        {"/status/204", DownloadErrorCode::Empty, 204},
        {"/status/304", DownloadErrorCode::HttpStatus, 304},
        {"/bytes/0", DownloadErrorCode::Empty, 200},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this the previous case's error would satisfy waitFor(1) at once, and the checks
        // would look at the wrong result.
        outcome = {};
        std::string url = server.url(c.path);
        downloader.download(url, target("file.bin"), c.path);
        ASSERT_TRUE(waitFor(1));
        ASSERT_EQ(outcome.errors.size(), 1u);
        const DownloadError& error = outcome.errors[0];
        EXPECT_EQ(error.code, c.code) << error.message;
        EXPECT_EQ(error.statusCode, c.status);
        EXPECT_EQ(error.url, url);
        EXPECT_EQ(error.identifier, c.path);
        EXPECT_FALSE(error.message.empty());
        EXPECT_TRUE(filesInFolder().empty());
    }
}

TEST_F(NetDownloader, RefusesBadAddressesAndUnwritableTargetsAtTheNextFrame) {
    downloader.download("file:///etc/hostname", target("a.bin"), "scheme");
    downloader.download(server.url("/bytes/10"), target("missing/folder/b.bin"), "folder");
    // A refusal is held back for the next frame, so the caller does not get onError while still
    // inside download().
    EXPECT_TRUE(outcome.errors.empty());
    Director::instance().mainLoop(1.0 / 30);
    // One frame delivers both, in the order of the calls: index 0 is the refused scheme, index 1
    // the folder that does not exist.
    ASSERT_EQ(outcome.errors.size(), 2u);
    EXPECT_EQ(outcome.errors[0].code, DownloadErrorCode::BadUrl);
    EXPECT_EQ(outcome.errors[1].code, DownloadErrorCode::File);
    // The listing shows folders too, so this also checks that "missing" was not created for the
    // second download.
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(NetDownloader, KeepsTheOlderFileUntilANewOneIsComplete) {
    writeFile(target("picture.png"), "older");
    downloader.download(server.url("/cut"), target("picture.png"), "cut");
    ASSERT_TRUE(waitFor(1));
    // Writing straight into the target would have destroyed the old content as soon as the
    // transfer began.
    EXPECT_EQ(readFile(target("picture.png")), "older");

    downloader.download(server.url("/bytes/12"), target("picture.png"), "whole");
    // Waits for 2 because the outcome still holds the failed download.
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(readFile(target("picture.png")), std::string(12, 'x'));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.png"});
}

TEST_F(NetDownloader, ReportsEachUnitOfABatchByItsOwnIdentifier) {
    // The third unit has an empty identifier and is reported under the batch's own, "batch". The
    // 404 in the middle must not stop the units around it.
    downloader.downloadBatch({{server.url("/bytes/10"), target("a"), "first"},
                              {server.url("/status/404"), target("b"), "second"},
                              {server.url("/bytes/30"), target("c"), ""}},
                             "batch");
    ASSERT_TRUE(waitFor(3));
    // Units of a batch may finish in any order, so the names are sorted before comparing.
    std::sort(outcome.succeeded.begin(), outcome.succeeded.end());
    EXPECT_EQ(outcome.succeeded, (std::vector<std::string>{"batch", "first"}));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].identifier, "second");
    EXPECT_EQ(outcome.errors[0].batchId, "batch");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(NetDownloader, GivesUpOnAServerThatStopsSending) {
    downloader.setStallTimeout(1);
    downloader.download(server.url("/hang"), target("hang.bin"), "hang");
    // The wait of 6 seconds is well above the stall limit of 1, so it is the downloader that gives
    // up and not the test.
    ASSERT_TRUE(waitFor(1, 6));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].code, DownloadErrorCode::Network);
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(NetDownloader, GivesUpOnAServerThatDripsTheFile) {
    downloader.setStallTimeout(5);
    // Shorter than the stall limit, so the total time is what ends a transfer that keeps sending a
    // little.
    downloader.setTotalTimeout(2);
    downloader.download(server.url("/drip/100"), target("drip.bin"), "drip");
    ASSERT_TRUE(waitFor(1, 8));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].code, DownloadErrorCode::Network);
    EXPECT_TRUE(filesInFolder().empty());
}

// What a process ended in the middle of a transfer leaves, and only that, goes.
TEST_F(NetDownloader, RemovesTheTemporaryFilesOfAnEarlierRun) {
    for (const char* name : {"adImage.png.download-a1B2c3", "x.download-ZZZZZZ", "keep.png",
                             "keep.download-abc", "keep.download-abcdef.png"})
        writeFile(target(name), "left");
    fs::create_directory(folder / "folder.download-123456");
    // A name matches when it ends in ".download-" and exactly six characters, which holds for two
    // of the files. "abc" is too short, "abcdef.png" goes on after the six, and the folder with a
    // matching name stays because it is not a file.
    EXPECT_EQ(Downloader::removeLeftoverFiles(folder.string()), 2u);
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"folder.download-123456", "keep.download-abc",
                                        "keep.download-abcdef.png", "keep.png"}));
    // A folder that does not exist counts as nothing removed and is no error.
    EXPECT_EQ(Downloader::removeLeftoverFiles((folder / "nowhere").string()), 0u);
}

TEST_F(NetDownloader, DestroyingCancelsWithoutCallingBackAndRemovesTemporaryFiles) {
    int calls = 0;
    {
        Downloader doomed;
        doomed.onSuccess = [&](auto&&...) { ++calls; };
        doomed.onError = [&](const DownloadError&) { ++calls; };
        doomed.onProgress = [&](auto&&...) { ++calls; };
        doomed.download(server.url("/hang"), target("hang.bin"), "hang");
        // Leaves a refusal waiting for the next frame, so destruction has to drop a queued report
        // as well as a running transfer.
        doomed.download("ftp://127.0.0.1/", target("bad.bin"), "bad");
        // The refused address does not become a transfer, so just the hanging one counts.
        EXPECT_EQ(net::transfersInFlight(), 1u);
        EXPECT_EQ(filesInFolder().size(), 1u);  // the temporary file of the hanging one
    }
    EXPECT_EQ(net::transfersInFlight(), 0u);
    // Runs frames after the destruction, since a report left in a queue would be delivered in one
    // of them.
    testsupport::runFramesFor(0.2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(NetDownloader, CallbackMayDestroyTheDownloader) {
    auto owned = std::make_unique<Downloader>();
    int calls = 0;
    owned->onError = [&](const DownloadError&) {
        // Counted before reset(), which may destroy this lambda along with the downloader that
        // holds it.
        ++calls;
        owned.reset();
    };
    owned->download("ftp://a/", target("a"), "a");
    owned->download("ftp://b/", target("b"), "b");
    // Both refusals are due in the same frame, so delivery has to stop after the first callback
    // instead of going on to "b" with a destroyed downloader.
    testsupport::runFramesFor(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace

TEST_F(NetDownloader, ADownloadFinishingInTheBackgroundIsReportedInTheFirstFrameBack) {
    downloader.download(server.url("/bytes/5000"), target("away.bin"), "away");
    Director& director = Director::instance();
    director.enterBackground();
    // Moves the transfers on without running a frame. The transfer therefore ends, yet the
    // success, the progress and the pending count must all wait for the first frame after the
    // return.
    testsupport::runTransfersInTheBackground(5);
    EXPECT_EQ(net::transfersInFlight(), 0u);
    EXPECT_EQ(outcome.finished(), 0u);
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_EQ(downloader.pendingCount(), 1u);
    director.enterForeground();
    director.mainLoop(1.0 / 30);
    EXPECT_EQ(outcome.succeeded, std::vector<std::string>{"away"});
    EXPECT_EQ(readFile(target("away.bin")).size(), 5000u);
    EXPECT_EQ(downloader.pendingCount(), 0u);
}
