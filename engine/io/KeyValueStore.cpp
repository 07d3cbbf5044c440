// The settings store on SQLite: one table of (key, kind, value) rows mirrored in memory, with a
// recovery path that moves a damaged file aside and, failing that, keeps settings in memory.
#include "engine/io/KeyValueStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Loads the rows of a SQLite table into a map when a store is opened, answers reads from that map,
// and sends each write to the map first and then through one prepared statement to the file. A
// null db_ while opened_ is true is the memory-only state: reads and writes go on, but nothing
// reaches the disk. open drives the recovery, with openFile for each attempt and closeFile after a
// failed one. Reads and writes pass through ensureOpen, so the first use can open the default
// file.
constexpr const char* kDefaultFileName = "settings.sqlite";
// The files SQLite may keep beside a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// These words are stored in the kind column of each row, so changing one changes how existing
// files are read: a boolean row with an unknown kind would come back as an integer.
constexpr const char* kKindBool = "bool";
constexpr const char* kKindInt = "int";
constexpr const char* kKindString = "string";

void logStore(const std::string& line) {
    logLine("settings store: " + line);
}

// The handle's message says more than the text for the code alone, but it must be fetched before
// the next call on the same handle, which may replace it.
std::string errorText(sqlite3* db, int rc) {
    if (db)
        return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

bool execute(sqlite3* db, const char* sql, std::string* failure) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    *failure = message ? message : sqlite3_errstr(rc);
    // sqlite3_exec allocates the message, so it is copied first and then given back through
    // sqlite3_free, which accepts null.
    sqlite3_free(message);
    return false;
}

// How long opening waits for another program to let go of the file before the run goes on in
// memory; every later write waits as long before it is given up.
constexpr int kBusyWaitMs = 2000;

// Runs the integrity check that reads every page, so damage shows now rather than mid-game.
// `verdictBad` tells a check that ran and found damage from one that could not run at all.
bool checkIntegrity(sqlite3* db, std::string* failure, bool* verdictBad) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *failure = errorText(db, rc);
        return false;
    }
    rc = sqlite3_step(stmt);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        verdict = errorText(db, rc);
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW && verdict == "ok")
        return true;
    *verdictBad = rc == SQLITE_ROW;
    *failure = verdict;
    return false;
}

// Needed for a read-only file, where the table cannot be created: a database without it then
// counts as a store with no settings, while a SELECT on the absent table would fail.
bool hasEntriesTable(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// Whether the last failure on `db` came from a full disk.
bool lacksSpace(sqlite3* db) {
    // Extended result codes carry detail above the low byte, so the mask recovers the primary
    // code: 778, a failed write, becomes 10, the general I/O error. The system error number
    // catches a full disk that SQLite reports under such another code.
    return db &&
           ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC);
}

// Whether SQLite's result `rc` says the file itself is damaged or no database at all. Nothing
// else (a lock held by another program, a refused permission, an input/output error) says
// anything about what the file holds.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Takes the pointer first and the byte count second, the order SQLite asks for, and builds the
// string by length so that zero bytes inside the text survive. NULL and zero-length values both
// become an empty string.
std::string columnString(sqlite3_stmt* stmt, int column) {
    const void* bytes = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    if (!bytes || size <= 0)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

// A row as the store wrote it; rows written by anything else are read by their SQLite type.
Value rowValue(sqlite3_stmt* stmt) {
    std::string kind = columnString(stmt, 1);
    // Read before the value itself, because fetching a column in another form may convert it and
    // leave its reported type undefined.
    int type = sqlite3_column_type(stmt, 2);
    // The kind is asked before the type: a boolean is stored as the integer 0 or 1, and by type
    // alone it could not be told from an int.
    if (kind == kKindBool)
        return Value(sqlite3_column_int64(stmt, 2) != 0);
    if (kind == kKindInt || type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, 2)));
    if (type == SQLITE_NULL)
        return Value();
    return Value(columnString(stmt, 2));
}

// Looks at a symbolic link itself rather than its target, so a dangling link still counts as a
// name in use.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Renames `path` (and its companion files) to the first free "<path>.damaged-N". Answers the new
// name, or empty with `failure` set.
std::string moveAside(const std::string& path, std::string* failure) {
    std::string aside;
    // A number is free only when the main name and its companion names are all unused, so the
    // renames do not replace files kept from an earlier recovery. With "x.damaged-1" present and
    // only "x.damaged-2-wal" left of the second, the answer is "x.damaged-3".
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        bool taken = pathExists(aside);
        for (const char* suffix : kCompanionSuffixes)
            taken = taken || pathExists(aside + suffix);
        if (!taken)
            break;
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        *failure = ec.message();
        return {};
    }
    // A journal or log left behind would lie beside the new database of the same name, where
    // SQLite could take it for that database's own and apply it.
    for (const char* suffix : kCompanionSuffixes) {
        if (pathExists(path + suffix))
            fs::rename(path + suffix, aside + suffix, ec);
    }
    return aside;
}

// setInt takes an int, but a loaded row carries 64 bits. Saturating keeps the sign and rough size:
// 3000000000 becomes 2147483647 where int has 32 bits, instead of wrapping to a negative number.
int clampToInt(std::int64_t v) {
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
    // Never destroyed: every write is on disk (held ones once their holder commits them), and
    // nothing at exit can outlive it.
    static KeyValueStore* store = new KeyValueStore;
    return *store;
}

KeyValueStore::~KeyValueStore() {
    closeFile();
}

// --- Opening and recovery ------------------------------------------------------------------------

void KeyValueStore::open(const std::string& path) {
    close();
    opened_ = true;
    path_ = path;
    std::error_code ec;
    if (fs::path parent = fs::path(path).parent_path(); !parent.empty())
        fs::create_directories(parent, ec);

    bool existed = pathExists(path_);
    std::string failure;
    Trouble trouble = Trouble::None;
    if (openFile(&failure, &trouble))
        return;
    closeFile();
    const std::string inMemory = "; settings are kept in memory only until the game ends";
    if (trouble == Trouble::ReadOnly) {
        logStore(path_ + " is read-only: its settings are read, and changes are kept in memory " +
                 "only until the game ends");
        return;
    }
    entries_.clear();

    // A full disk damages nothing: the file stays where it is (an empty one made just now goes).
    if (trouble == Trouble::NoSpace) {
        std::error_code removeError;
        if (!existed && fs::is_regular_file(path_, removeError) &&
            fs::file_size(path_, removeError) == 0)
            fs::remove(path_, removeError);
        logStore("no space left on the disk to write " + path_ + " (" + failure + ")" + inMemory);
        return;
    }
    if (!pathExists(path_)) {
        logStore("cannot create " + path_ + " (" + failure + ")" + inMemory);
        return;
    }
    // Only damage moves a file aside: a healthy store that another program holds, or one this
    // run may not open, keeps every value for the next launch.
    if (trouble == Trouble::Busy) {
        logStore(path_ + " is held by another program (" + failure + "); it is left as it is" +
                 inMemory);
        return;
    }
    if (trouble != Trouble::Damaged) {
        logStore(path_ + " cannot be opened (" + failure + "); it is left as it is" + inMemory);
        return;
    }
    std::string moveFailure;
    std::string aside = moveAside(path_, &moveFailure);
    if (aside.empty()) {
        logStore(path_ + " is unusable (" + failure + ") and could not be moved aside (" +
                 moveFailure + ")" + inMemory);
        return;
    }
    std::string freshFailure;
    Trouble freshTrouble = Trouble::None;
    if (openFile(&freshFailure, &freshTrouble)) {
        logStore(path_ + " is unusable (" + failure + "); kept it as " + aside +
                 " and started an empty store");
        return;
    }
    closeFile();
    entries_.clear();
    logStore(path_ + " is unusable (" + failure + "); kept it as " + aside +
             ", but a new store cannot be created (" + freshFailure + ")" + inMemory);
}

bool KeyValueStore::openFile(std::string* failure, Trouble* trouble) {
    // What SQLite answered decides what becomes of the file.
    auto fail = [this, failure, trouble](int rc) {
        if (failure->empty())
            *failure = errorText(db_, rc);
        if (isBusy(rc))
            *trouble = Trouble::Busy;
        else if (isDamage(rc))
            *trouble = Trouble::Damaged;
        else if ((rc & 0xff) == SQLITE_FULL || lacksSpace(db_))
            *trouble = Trouble::NoSpace;
        else
            *trouble = Trouble::Unusable;
        return false;
    };
    auto lastResult = [this] { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR; };

    std::error_code ec;
    if (fs::is_directory(path_, ec)) {
        // No store can ever open there, and a folder holds no settings to lose.
        *failure = "a folder is in its place";
        *trouble = Trouble::Damaged;
        return false;
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    bool verdictBad = false;
    if (!checkIntegrity(db_, failure, &verdictBad))
        return verdictBad ? fail(SQLITE_CORRUPT) : fail(lastResult());
    // SQLite quietly opens a write-protected file read-only: a sound one is read all the same,
    // and the run goes on in memory.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        if (hasEntriesTable(db_) && !loadEntries(failure))
            return fail(lastResult());
        *failure = "the file is read-only";
        *trouble = Trouble::ReadOnly;
        return false;
    }
    // FULL makes each commit wait for the disk, so a write survives a crash right after it.
    if (!execute(db_, "PRAGMA synchronous = FULL", failure))
        return fail(lastResult());
    if (!execute(db_,
                 "CREATE TABLE IF NOT EXISTS entries ("
                 "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)",
                 failure))
        return fail(lastResult());
    if (!loadEntries(failure))
        return fail(lastResult());
    rc = sqlite3_prepare_v3(db_,
                            "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?, ?, ?)",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    return true;
}

bool KeyValueStore::loadEntries(std::string* failure) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *failure = errorText(db_, rc);
        return false;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Value value = rowValue(stmt);
        // A row holding NULL is treated as an absent key, so readers get their fallback for it.
        if (!value.isNull())
            entries_[columnString(stmt, 0)] = std::move(value);
    }
    // The loop stops on an error as well as at the end of the rows; only SQLITE_DONE means the
    // table was read whole.
    if (rc != SQLITE_DONE)
        *failure = errorText(db_, rc);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Leaves entries_, path_ and opened_ alone, which is how a failed write turns the store into a
// memory-only one. The statement goes before its connection, because sqlite3_close_v2 keeps a
// connection alive while statements remain. Both pointers become null, so calling this again does
// nothing.
void KeyValueStore::closeFile() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    // sqlite3_close_v2 accepts null and a handle whose open failed alike.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::close() {
    commitHeldWrites();
    closeFile();
    entries_.clear();
    path_.clear();
    opened_ = false;
}

void KeyValueStore::ensureOpen() {
    // Tests opened_ and not db_, which is also null in memory-only mode: reopening then would
    // throw away the values held in the map.
    if (!opened_)
        open(FileUtils::instance().writablePath() + kDefaultFileName);
}

// --- Reading -------------------------------------------------------------------------------------

bool KeyValueStore::boolForKey(const std::string& key, bool fallback) {
    Value value = valueForKey(key);
    if (value.isBool())
        return value.asBool();
    if (value.isInt())
        return value.asInt() != 0;
    return fallback;
}

int KeyValueStore::intForKey(const std::string& key, int fallback) {
    Value value = valueForKey(key);
    if (value.isInt())
        return clampToInt(value.asInt());
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    return fallback;
}

std::string KeyValueStore::stringForKey(const std::string& key, const std::string& fallback) {
    Value value = valueForKey(key);
    if (value.isString())
        return value.asString();
    if (value.isBool())
        return value.asBool() ? "true" : "false";
    if (value.isInt())
        return std::to_string(value.asInt());
    return fallback;
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureOpen();
    return entries_.count(key) != 0;
}

Value KeyValueStore::valueForKey(const std::string& key) {
    ensureOpen();
    // find leaves the map as it is; indexing would add a null entry for an absent key, and hasKey
    // would then answer true.
    auto it = entries_.find(key);
    return it == entries_.end() ? Value() : it->second;
}

std::map<std::string, Value> KeyValueStore::entries() {
    ensureOpen();
    // The caller gets a copy, so it may write to the store while walking through the result.
    return entries_;
}

// --- Writing -------------------------------------------------------------------------------------

void KeyValueStore::setBool(const std::string& key, bool value) {
    write(key, Value(value));
}

void KeyValueStore::setInt(const std::string& key, int value) {
    write(key, Value(value));
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    write(key, Value(value));
}

void KeyValueStore::write(const std::string& key, Value value) {
    ensureOpen();
    // The file already holds a value the mirror holds (the mirror is read from it, and every
    // change goes to it), so writing the same again needs no wait for the disk; most launches
    // write the start values the last one left.
    auto it = entries_.find(key);
    bool unchanged = it != entries_.end() && it->second == value;
    entries_[key] = value;
    if (!unchanged && db_) {
        if (holding_)
            held_[key] = value;
        else if (std::string failure; !saveEntry(key, value, &failure))
            stopWritingFile("\"" + key + "\"", failure);
    }
    // Copy so that an observer may remove itself while being called.
    auto observers = observers_;
    for (auto& [handle, observer] : observers)
        observer(key, value);
}

void KeyValueStore::stopWritingFile(const std::string& what, const std::string& failure) {
    logStore("could not save " + what + " to " + path_ + " (" + failure +
             "); from now on settings are kept in memory only until the game ends");
    closeFile();
}

void KeyValueStore::holdWrites() {
    ensureOpen();
    holding_ = true;
}

void KeyValueStore::commitHeldWrites() {
    holding_ = false;
    if (held_.empty())
        return;
    std::string failure;
    if (db_ && !saveHeldEntries(&failure))
        stopWritingFile(std::to_string(held_.size()) + " held settings", failure);
    held_.clear();
}

bool KeyValueStore::saveHeldEntries(std::string* failure) {
    if (!execute(db_, "BEGIN IMMEDIATE", failure))
        return false;
    for (const auto& [key, value] : held_) {
        if (!saveEntry(key, value, failure)) {
            std::string ignored;
            execute(db_, "ROLLBACK", &ignored);
            return false;
        }
    }
    if (execute(db_, "COMMIT", failure))
        return true;
    std::string ignored;
    execute(db_, "ROLLBACK", &ignored);
    return false;
}

bool KeyValueStore::saveEntry(const std::string& key, const Value& value, std::string* failure) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    // The length is passed along, so a key with zero bytes inside is stored whole. SQLite copies
    // the key and the text, while the kind words are constants and can be bound without a copy.
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (value.isString()) {
        sqlite3_bind_text(upsert_, 2, kKindString, -1, SQLITE_STATIC);
        const std::string& text = value.asString();
        sqlite3_bind_text64(upsert_, 3, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        // The setters pass only booleans, integers and strings, so what is neither a string nor a
        // boolean here is an integer.
        sqlite3_bind_text(upsert_, 2, value.isBool() ? kKindBool : kKindInt, -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, value.isBool() ? (value.asBool() ? 1 : 0) : value.asInt());
    }
    // Outside an explicit transaction the statement is its own one, committed when step ends;
    // inside the held writes' transaction it waits for its COMMIT.
    int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE)
        *failure = errorText(db_, rc);
    // Resetting at once leaves no half-run statement holding a lock between writes, after a failed
    // step too.
    sqlite3_reset(upsert_);
    return rc == SQLITE_DONE;
}

// --- Observers -----------------------------------------------------------------------------------

std::size_t KeyValueStore::addWriteObserver(WriteObserver observer) {
    // Handles count up from 1 and are not reused, so removing with an old handle cannot hit a
    // newer observer, and 0 is never handed out first.
    std::size_t handle = nextObserver_++;
    observers_.emplace_back(handle, std::move(observer));
    return handle;
}

void KeyValueStore::removeWriteObserver(std::size_t handle) {
    std::erase_if(observers_, [handle](const auto& entry) { return entry.first == handle; });
}

}  // namespace engine
