// The settings store: persistence across reopening, fallbacks and conversions, held writes
// committed together, recovery from damaged files, files held by another program, awkward keys
// and values, and write observers.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "support/ChildProcess.h"
#include "support/StoreFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Drives the one shared settings store against real files in a folder made for each test. Results
// are checked through its getters and from outside: by raw bytes, by a second SQLite connection
// and by the lines the store logs. The fixture closes the store before and after a test, since the
// singleton would otherwise carry an open file into the next one, and a log observer gathers the
// store's own lines so that a test can demand an exact number of reports. Reopening the file tells
// what reached the disk from what was only in memory. Trouble is staged around the open or the
// writes: damaged bytes, a lock, permissions, a folder in the journal's place.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, so the file is truncated, written and closed by the end of the
// statement, and a store opened next sees all the bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Another program holding an exclusive lock on a store file for a while: a Python child, so
// that no SQLite state of this process crosses a fork.
class LockHolder {
public:
    // Starts the child and returns once it holds the lock; false if it never does.
    bool hold(const std::string& file, double seconds) {
        // With isolation_level=None the Python module starts no transactions of its own, so the
        // explicit BEGIN EXCLUSIVE takes the lock. The word is printed only after that succeeded,
        // and flushed because output to a pipe would otherwise stay buffered until the child ends.
        // Nothing is committed: the lock goes when the process does.
        const char* program =
            "import sqlite3, sys, time\n"
            "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "db.execute('BEGIN EXCLUSIVE')\n"
            "print('locked', flush=True)\n"
            "time.sleep(float(sys.argv[2]))\n";
        // The path and the duration travel as arguments, not inside the program text, so a path
        // needs no quoting. 6 seconds arrive as "6.000000", which float() reads.
        out_ = testsupport::spawnReadingOutput(
            {"python3", "-c", program, file, std::to_string(seconds)}, &pid_);
        if (out_ < 0)
            return false;
        // The pipe stays open until the child ends, so no late write of its kills it early.
        std::string said;
        char c = 0;
        // Reading one byte at a time stops exactly at the newline instead of waiting for more. The
        // call blocks until the child speaks; if it ends without the full word, the stream ends
        // too and the comparison below gives false.
        while (::read(out_, &c, 1) == 1 && c != '\n')
            said += c;
        return said == "locked";
    }
    // Waits until the child has let go.
    void wait() {
        // Both members go back to -1 below, so a second call does nothing; the destructor relies
        // on this after a test has waited by itself.
        if (pid_ > 0) {
            // Blocks for whatever is left of the child's sleep, and collects its exit so that no
            // zombie process remains.
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (out_ >= 0)
            ::close(out_);
        out_ = -1;
    }
    // Also covers a test that leaves early through a failed ASSERT: the child is gone before the
    // fixture deletes the folder.
    ~LockHolder() { wait(); }

private:
    pid_t pid_ = -1;
    // Read end of the child's output, owned by this object and closed in wait(); -1 while there is
    // none.
    int out_ = -1;
};

class KeyValueStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Parameterised test names hold a '/', which must not become a nested folder.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test programs running side by side apart, and the test name
        // separates the tests within one program.
        folder_ =
            fs::temp_directory_path() / ("store-test-" + std::to_string(::getpid()) + "-" + name);
        // Process ids come round again, so a folder left by an aborted run could otherwise feed
        // old settings to this test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = (folder_ / "settings.sqlite").string();
        store().close();
        // Registered after the close above, so nothing logged while closing an earlier store
        // counts for this test. rfind with position 0 can match only at the start of the line,
        // which makes it a prefix check.
        logObserver_ = addLogObserver([this](std::string_view line) {
            if (line.rfind("settings store:", 0) == 0)
                storeLines_.emplace_back(line);
        });
    }

    void TearDown() override {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed;
        // a later log line would otherwise reach a dead object.
        removeLogObserver(logObserver_);
        // Closing commits held writes and lets go of the file, so it comes before the folder is
        // deleted.
        store().close();
        // The error_code overloads keep a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }

    static KeyValueStore& store() { return KeyValueStore::instance(); }

    // Stands for the next launch of the program: whatever the store answers afterwards was read
    // from the file, not left in memory.
    void reopen() {
        store().close();
        store().open(file_);
    }

    // A real store file with enough data to span many pages.
    void writeLargeStore() {
        store().open(file_);
        // 24 values of 3000 bytes make 72,000 bytes of text: key0 is all 'a', key1 all 'b', up to
        // key23, all 'x'. A file cut to half its size therefore still loses a lot of data.
        for (int i = 0; i < 24; ++i)
            store().setString("key" + std::to_string(i), std::string(3000, 'a' + i % 26));
        store().close();
    }

    fs::path folder_;
    std::string file_;
    // Store lines logged since SetUp. It is never cleared, so a count covers every opening within
    // the test.
    std::vector<std::string> storeLines_;
    std::size_t logObserver_ = 0;
};

}  // namespace

TEST_F(KeyValueStoreTest, EveryTypeSurvivesClosingAndReopening) {
    store().open(file_);
    store().setBool("on", true);
    store().setBool("off", false);
    store().setInt("big", INT_MAX);
    store().setInt("small", INT_MIN);
    store().setString("text", "hello");
    store().setString("empty", "");
    // The same key is written first as a number and then as text; the later write must replace the
    // type along with the value.
    store().setInt("retyped", 5);
    store().setString("retyped", "now text");
    reopen();
    EXPECT_TRUE(store().boolForKey("on"));
    // The fallback is the opposite of the stored value, so a lost key would answer true and fail
    // here.
    EXPECT_FALSE(store().boolForKey("off", true));
    EXPECT_EQ(store().intForKey("big"), INT_MAX);
    EXPECT_EQ(store().intForKey("small"), INT_MIN);
    EXPECT_EQ(store().stringForKey("text"), "hello");
    // An empty string is a stored value and not an absent key: the key exists, and its reader must
    // not answer the fallback.
    EXPECT_TRUE(store().hasKey("empty"));
    EXPECT_EQ(store().stringForKey("empty", "fallback"), "");
    // valueForKey returns the value with its type, whereas the typed readers convert and could
    // hide a changed type.
    EXPECT_EQ(store().valueForKey("retyped"), Value("now text"));
    EXPECT_EQ(store().valueForKey("on"), Value(true));
    EXPECT_TRUE(storeLines_.empty());
}

TEST_F(KeyValueStoreTest, EachWriteIsCommittedBeforeTheCallReturns) {
    store().open(file_);
    store().setInt("adData", 90);
    // A second connection sees the row while the store is still open.
    sqlite3* other = nullptr;
    // A separate connection sees only what has been committed, so a row still waiting in the
    // store's own transaction would be missing here.
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM entries WHERE key = 'adData'", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 90);
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(other);
}

TEST_F(KeyValueStoreTest, WritingTheStoredValueAgainLeavesTheFileAloneButAnotherTypeDoesNot) {
    store().open(file_);
    store().setInt("adData", 1);
    // Whole files are compared instead of rows, so a needless commit would show even where the row
    // stays equal, for instance through the change counter in the SQLite header.
    const std::string written = readBytes(file_);
    store().setInt("adData", 1);
    EXPECT_EQ(readBytes(file_), written);
    store().setBool("adData", true);  // the same number, but a boolean now
    EXPECT_NE(readBytes(file_), written);
    reopen();
    EXPECT_EQ(store().valueForKey("adData"), Value(true));
}

TEST_F(KeyValueStoreTest, HeldWritesReachTheFileTogetherWhenCommitted) {
    store().open(file_);
    // Committed before the hold begins, so the file has an old value, 5, to be told apart from the
    // held 7.
    store().setInt("load", 5);
    store().holdWrites();
    store().setInt("load", 7);
    store().setBool("soundState", true);
    EXPECT_EQ(store().intForKey("load"), 7);  // readable at once, on disk only later
    // Looks into the file itself, past the store's memory: 5 is still the committed value, and a
    // key that was only held has no row yet.
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "load"), "5");
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "soundState"), "(absent)");

    store().commitHeldWrites();
    EXPECT_FALSE(store().isHoldingWrites());
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "load"), "7");
    // A boolean lies in the file as a number, so true reads as 1 there.
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "soundState"), "1");
    store().setInt("show", 1);  // the hold is over: each write on disk as it returns
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "show"), "1");

    // Closing (the next open too) commits what is still held.
    store().holdWrites();
    // The text is the four letters NULL, an ordinary string to the store and not a missing value.
    store().setString("adImagePath", "NULL");
    store().close();
    EXPECT_EQ(testsupport::valueInStoreFile(file_, "adImagePath"), "NULL");
    EXPECT_TRUE(storeLines_.empty());
}

TEST_F(KeyValueStoreTest, AHeldCommitThatFailsIsReportedOnceAndValuesStillHold) {
    store().open(file_);
    store().setInt("load", 5);
    store().holdWrites();
    store().setInt("show", 1);
    store().setBool("scaleY", true);
    // A folder where the transaction's journal must go makes the commit fail.
    fs::create_directory(file_ + "-journal");
    store().commitHeldWrites();
    // The store admits that the file no longer follows it, yet both values stay readable from
    // memory.
    EXPECT_FALSE(store().isPersistent());
    EXPECT_EQ(store().intForKey("show"), 1);
    EXPECT_TRUE(store().boolForKey("scaleY"));
    // An ASSERT and not an EXPECT, because the next line indexes the first element and must not
    // run on an empty vector.
    ASSERT_EQ(storeLines_.size(), 1u);
    // One line speaks for the whole batch: show and scaleY make the 2.
    EXPECT_NE(storeLines_[0].find("2 held settings"), std::string::npos) << storeLines_[0];

    // Removed before reopening, so that the obstacle does not also stand in the way of the new
    // opening.
    fs::remove(file_ + "-journal");
    reopen();  // all or nothing: the file has none of the held writes
    EXPECT_EQ(store().intForKey("load"), 5);
    EXPECT_FALSE(store().hasKey("show"));
    EXPECT_FALSE(store().hasKey("scaleY"));
}

TEST_F(KeyValueStoreTest, AbsentKeysAnswerTheirFallbacks) {
    store().open(file_);
    EXPECT_FALSE(store().hasKey("soundState"));
    // Without a fallback argument the readers answer false, 0 and the empty string. The explicit
    // fallbacks differ from these, so it is plain which of the two was used.
    EXPECT_FALSE(store().boolForKey("soundState"));
    EXPECT_TRUE(store().boolForKey("soundState", true));
    EXPECT_EQ(store().intForKey("load"), 0);
    EXPECT_EQ(store().intForKey("load", 5), 5);
    EXPECT_EQ(store().stringForKey("adImagePath"), "");
    EXPECT_EQ(store().stringForKey("adImagePath", "NULL"), "NULL");
    // valueForKey takes no fallback here; a null Value is how it says that the key is absent.
    EXPECT_TRUE(store().valueForKey("soundState").isNull());
    // A read does not create the key.
    EXPECT_FALSE(store().hasKey("soundState"));
}

TEST_F(KeyValueStoreTest, ReadsOfAnotherTypeConvert) {
    struct Case {
        Value stored;
        bool asBool;  // read with fallback true
        int asInt;    // read with fallback -7
        std::string asString;
    };
    // Numbers become true unless they are 0, so -3 gives true. Text is never parsed: "12" read as
    // a number gives the fallback -7 rather than 12, and "false" read as a boolean gives the
    // fallback true.
    const Case cases[] = {
        {Value(true), true, 1, "true"},      {Value(false), false, 0, "false"},
        {Value(0), false, 0, "0"},           {Value(42), true, 42, "42"},
        {Value(-3), true, -3, "-3"},         {Value("12"), true, -7, "12"},
        {Value("false"), true, -7, "false"},
    };
    store().open(file_);
    for (const Case& c : cases) {
        // Picks the setter that matches the stored type. All cases share the key "k", so each one
        // also replaces a value that may have had another type.
        if (c.stored.isBool())
            store().setBool("k", c.stored.asBool());
        else if (c.stored.isInt())
            store().setInt("k", static_cast<int>(c.stored.asInt()));
        else
            store().setString("k", c.stored.asString());
        // Conversions hold both before and after the value has been through the file.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(c.asString + (pass ? " after reopening" : ""));
            EXPECT_EQ(store().boolForKey("k", true), c.asBool);
            EXPECT_EQ(store().intForKey("k", -7), c.asInt);
            EXPECT_EQ(store().stringForKey("k", "fallback"), c.asString);
            // The first pass reads the value just set, the second the one loaded from the file.
            // Reopening after the second pass too leaves the store open for the next case.
            reopen();
        }
    }
}

TEST_F(KeyValueStoreTest, OpensLazilyInTheWritableFolder) {
    FileUtils& files = FileUtils::instance();
    // Set while the store is closed, because the folder is looked up when the store opens by
    // itself.
    files.setWritablePath((folder_ / "data").string());
    // Asking for the path does not open anything; the write below does.
    EXPECT_TRUE(store().path().empty());
    store().setBool("touchState", true);
    EXPECT_EQ(store().path(), (folder_ / "data" / "settings.sqlite").string());
    EXPECT_TRUE(fs::is_regular_file(folder_ / "data" / "settings.sqlite"));
    store().close();
    // A read alone is enough to open the store again, and it finds the value in the same file.
    EXPECT_TRUE(store().boolForKey("touchState"));
    store().close();
    files.setWritablePath("");  // back to the default folder; asking for it would create it
}

TEST_F(KeyValueStoreTest, AwkwardKeysAndValuesRoundTrip) {
    // Quotes and SQL fragments would break or alter a statement if they were pasted into its text.
    // The last entry holds printf and SQLite parameter markers, which must stay plain characters,
    // and the empty string is a key like any other.
    const std::pair<std::string, std::string> entries[] = {
        {"it's \"quoted\"", "say \"hi\" and 'bye'"},
        {"'); DROP TABLE entries; --", "x'); DELETE FROM entries; --"},
        {"mariée 🎂 ключ", "Ünïcödé ✓ 日本語"},
        {"", "empty key"},
        {"%s%d?1:key", "? ?2 @a $b"},
    };
    store().open(file_);
    for (const auto& [key, value] : entries)
        store().setString(key, value);
    // Written after the entry that spells out DROP TABLE, so it also shows that the table is still
    // there and takes writes.
    store().setInt("plain", 3);
    reopen();
    for (const auto& [key, value] : entries)
        EXPECT_EQ(store().stringForKey(key), value) << key;
    EXPECT_EQ(store().intForKey("plain"), 3);
}

TEST_F(KeyValueStoreTest, WriteObserversSeeEveryWriteWithItsTypedValue) {
    std::vector<std::pair<std::string, Value>> seen;
    std::size_t first = store().addWriteObserver(
        [&](const std::string& key, const Value& value) { seen.emplace_back(key, value); });
    // An observer may remove itself while being called.
    std::size_t once = 0;
    int onceCalls = 0;
    // The lambda captures the id by reference because the id is known only once addWriteObserver
    // has returned. By the time of the first write it holds the right value, so the observer can
    // remove itself.
    once = store().addWriteObserver([&](const std::string&, const Value&) {
        ++onceCalls;
        store().removeWriteObserver(once);
    });
    // Both observers were added while no file was open; they need none to be registered.
    store().open(file_);
    store().setBool("scaleY", true);
    store().setInt("adData", 50);
    reopen();  // observers belong to the store, not to one file
    store().setString("exitImagePath", "NULL");
    store().removeWriteObserver(first);
    // Comes after the first observer was removed, so 60 must not show up among the three expected
    // writes.
    store().setInt("adData", 60);

    const std::vector<std::pair<std::string, Value>> expected = {
        {"scaleY", Value(true)}, {"adData", Value(50)}, {"exitImagePath", Value("NULL")}};
    EXPECT_EQ(seen, expected);
    // Called for scaleY only: it removed itself during that call and missed the later writes.
    EXPECT_EQ(onceCalls, 1);
}

// --- Damaged and unusable files ------------------------------------------------------------------

namespace {

// Bytes that are no database, a database cut in half, one cut to 1000 bytes, and a folder where
// the file should be.
enum class Damage { RandomBytes, TruncatedDatabase, TruncatedFirstPage, Folder };

struct DamageCase {
    Damage damage;
    const char* name;
};

}  // namespace

// Joins the fixture with a test parameter, so SetUp and TearDown run around every kind of damage.
class DamagedStore : public KeyValueStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStore, IsReportedOnceKeptAsideAndReplacedByAWorkingEmptyStore) {
    std::string original;
    switch (GetParam().damage) {
        case Damage::RandomBytes: {
            // A fixed seed yields the same bytes on each run, so a failure can be repeated.
            std::mt19937 random(7);
            for (int i = 0; i < 8192; ++i)
                original += static_cast<char>(random());
            writeBytes(file_, original);
            break;
        }
        case Damage::TruncatedDatabase:
        case Damage::TruncatedFirstPage: {
            // The helper closes the store when done, so the file is not in use while it is being
            // cut.
            writeLargeStore();
            std::uintmax_t size = fs::file_size(file_);
            // Half the size keeps the SQLite header but loses pages that it counts on. 1000 bytes
            // end inside the first page at SQLite's default page size of 4096.
            fs::resize_file(file_,
                            GetParam().damage == Damage::TruncatedDatabase ? size / 2 : 1000);
            // Read after the cut: the copy kept aside must equal the damaged file, not the intact
            // one.
            original = readBytes(file_);
            break;
        }
        case Damage::Folder:
            // Makes the store's own path a folder, with a child folder that shows later whether it
            // was moved with its contents.
            fs::create_directories(fs::path(file_) / "inside");
            break;
    }

    store().open(file_);
    // key1 was in the large store, so this also shows that nothing is carried over from a half
    // that might still be readable.
    EXPECT_FALSE(store().hasKey("key1"));
    EXPECT_EQ(store().stringForKey("key1", "fallback"), "fallback");
    store().setBool("soundState", true);
    // Tells a new file on disk from the fallback that lives in memory only.
    EXPECT_TRUE(store().isPersistent());

    const std::string aside = file_ + ".damaged-1";
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find(file_), std::string::npos) << storeLines_[0];
    EXPECT_NE(storeLines_[0].find(aside), std::string::npos) << storeLines_[0];
    // A folder has no bytes to compare, so the child made above stands for its contents.
    if (GetParam().damage == Damage::Folder)
        EXPECT_TRUE(fs::is_directory(fs::path(aside) / "inside"));
    else
        EXPECT_EQ(readBytes(aside), original);

    // The fresh store keeps its writes and opens cleanly from now on.
    reopen();
    EXPECT_TRUE(store().boolForKey("soundState"));
    // Still the one line from the first opening; the replacement opens without a report.
    EXPECT_EQ(storeLines_.size(), 1u);
}

// The last argument names the cases by their text, which gives test names ending in "/Folder" and
// the like instead of a bare index. SetUp turns them into folder names.
INSTANTIATE_TEST_SUITE_P(
    KeyValueStore, DamagedStore,
    testing::Values(DamageCase{Damage::RandomBytes, "RandomBytes"},
                    DamageCase{Damage::TruncatedDatabase, "TruncatedDatabase"},
                    DamageCase{Damage::TruncatedFirstPage, "TruncatedFirstPage"},
                    DamageCase{Damage::Folder, "Folder"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirstOneKeptAside) {
    writeBytes(file_, "first damaged file, not a database at all...........................");
    store().open(file_);
    // Closing makes the next open examine the file afresh. The bytes written below overwrite the
    // empty store that had replaced the first damaged file.
    store().close();
    writeBytes(file_, "second damaged file, not a database either..........................");
    store().open(file_);
    // The beginnings show which file went where: the older one keeps number 1 and the newer one
    // takes the next free number.
    EXPECT_EQ(readBytes(file_ + ".damaged-1").substr(0, 5), "first");
    EXPECT_EQ(readBytes(file_ + ".damaged-2").substr(0, 6), "second");
    EXPECT_EQ(storeLines_.size(), 2u);
}

TEST_F(KeyValueStoreTest, FallsBackToMemoryWhenNoFileCanBeMade) {
    // A plain file where the store's folder should be: nothing can be created below it.
    writeBytes(folder_ / "blocked", "a file, not a folder");
    const std::string impossible = (folder_ / "blocked" / "settings.sqlite").string();
    store().open(impossible);
    store().setInt("currentLevel", 4);
    store().setString("rulesMetaResponce", "NULL");
    EXPECT_FALSE(store().isPersistent());
    // The path still names the file that was asked for, although nothing exists there.
    EXPECT_EQ(store().path(), impossible);
    EXPECT_EQ(store().intForKey("currentLevel"), 4);
    EXPECT_EQ(store().stringForKey("rulesMetaResponce"), "NULL");
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("in memory"), std::string::npos) << storeLines_[0];
}

TEST_F(KeyValueStoreTest, AStoreHeldByAnotherProgramIsLeftAsItIsAndReadAtTheNextLaunch) {
    store().open(file_);
    store().setInt("currentLevel", 4);
    store().setBool("soundState", false);
    store().close();
    const std::string before = readBytes(file_);

    // Held well past the store's wait for a lock.
    LockHolder other;
    // The 6 seconds must outlast the store's own wait; if the child let go sooner, the open below
    // would succeed and the test would prove nothing.
    ASSERT_TRUE(other.hold(file_, 6)) << "python3 with its sqlite3 module is needed";
    store().open(file_);
    EXPECT_FALSE(store().isPersistent());
    EXPECT_FALSE(store().hasKey("currentLevel"));  // nothing could be read
    store().setInt("currentLevel", 9);             // the run goes on in memory
    EXPECT_EQ(store().intForKey("currentLevel"), 9);
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("held by another program"), std::string::npos) << storeLines_[0];
    // A locked file is not a damaged one, so it must not be moved away from under the program that
    // uses it.
    EXPECT_FALSE(fs::exists(file_ + ".damaged-1"));

    // The child has to be gone before the reopening, which would otherwise meet the same lock.
    other.wait();
    // The 9 set during the locked run stayed in memory; the file still holds 4, as the reopened
    // store confirms.
    EXPECT_EQ(readBytes(file_), before);
    reopen();  // the next launch finds every value
    EXPECT_TRUE(store().isPersistent());
    EXPECT_EQ(store().intForKey("currentLevel"), 4);
    EXPECT_FALSE(store().boolForKey("soundState", true));
    EXPECT_EQ(storeLines_.size(), 1u);
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsLeftAsItIsAndTheRunGoesOnInMemory) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    store().open(file_);
    store().setBool("scene_0", true);
    store().close();
    // Mode 0 denies even the owner. The store was closed first, because a file already open would
    // keep its access whatever the mode.
    ASSERT_EQ(::chmod(file_.c_str(), 0), 0);
    store().open(file_);
    EXPECT_FALSE(store().hasKey("scene_0"));
    EXPECT_FALSE(store().isPersistent());
    EXPECT_FALSE(fs::exists(file_ + ".damaged-1"));
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("left as it is"), std::string::npos) << storeLines_[0];

    // Access is given back to show that the contents outlived the run that could not read them.
    ASSERT_EQ(::chmod(file_.c_str(), 0600), 0);
    reopen();
    EXPECT_TRUE(store().boolForKey("scene_0"));
}

TEST_F(KeyValueStoreTest, AFileThatStopsTakingWritesIsReportedOnceAndValuesStillHold) {
    store().open(file_);
    store().setInt("load", 5);
    // A folder where the next transaction's journal must go makes every later commit fail.
    fs::create_directory(file_ + "-journal");
    // The first write to fail is the one that the report names; the second fails as well but adds
    // no line.
    store().setInt("show", 1);
    store().setBool("scaleY", true);
    EXPECT_FALSE(store().isPersistent());
    EXPECT_EQ(store().intForKey("show"), 1);
    EXPECT_TRUE(store().boolForKey("scaleY"));
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("\"show\""), std::string::npos) << storeLines_[0];

    fs::remove(file_ + "-journal");
    reopen();
    EXPECT_EQ(store().intForKey("load"), 5);
    // The value lived in memory only, so it is gone once the store reads the file again, while the
    // earlier 5 remains.
    EXPECT_FALSE(store().hasKey("show"));
}

TEST_F(KeyValueStoreTest, AFullDiskIsReportedAsSuchAndNothingIsMovedAside) {
    // Every write to /dev/full fails as on a disk without space.
    fs::create_symlink("/dev/full", file_);
    store().open(file_);
    store().setBool("soundState", true);
    EXPECT_FALSE(store().isPersistent());
    EXPECT_TRUE(store().boolForKey("soundState"));
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("no space"), std::string::npos) << storeLines_[0];
    reopen();  // the next launch: the same one line, and still nothing kept aside
    // One line for each opening, so two in total.
    EXPECT_EQ(storeLines_.size(), 2u);
    // Looks at every name in the folder instead of one expected name, so a copy with any number
    // would be found.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
            << entry.path();
}

TEST_F(KeyValueStoreTest, AReadOnlyStoreIsReadAndChangesStayInMemory) {
    store().open(file_);
    store().setInt("currentLevel", 7);
    store().close();
    std::string before = readBytes(file_);
    // The superuser writes through permissions, but not through the immutable attribute.
    bool immutable = ::geteuid() == 0;
    // The condition is true when the protection could not be set, since both calls return 0 on
    // success. The quotes keep the path a single word for the shell.
    if (immutable ? std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) != 0
                  : ::chmod(file_.c_str(), 0444) != 0)
        GTEST_SKIP() << "the file cannot be made read-only here";
    store().open(file_);
    EXPECT_EQ(store().intForKey("currentLevel"), 7);
    store().setInt("currentLevel", 8);
    EXPECT_EQ(store().intForKey("currentLevel"), 8);
    EXPECT_FALSE(store().isPersistent());
    // Closed while the protection is still on, so that closing cannot write the changed value
    // either.
    store().close();
    // Not even the superuser can delete an immutable file, so the attribute has to come off before
    // TearDown removes the folder.
    if (immutable) {
        EXPECT_EQ(std::system(("chattr -i '" + file_ + "'").c_str()), 0);
    }
    EXPECT_EQ(readBytes(file_), before);
    EXPECT_FALSE(fs::exists(file_ + ".damaged-1"));
    ASSERT_EQ(storeLines_.size(), 1u);
    EXPECT_NE(storeLines_[0].find("read-only"), std::string::npos) << storeLines_[0];
}
