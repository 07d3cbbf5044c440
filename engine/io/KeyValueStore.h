// The persistent key-value store for settings and flags: booleans, integers and strings by key,
// kept in one SQLite file in the writable folder. Every write is on disk when the call returns,
// unless writes are held to be committed together; a damaged file is moved aside and replaced by
// an empty store, and a file another program holds is left alone, so the game always runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Main thread only: the store has no lock, and its observers run inside the writing call.
//
// Reading a key stored with another type:
//   - boolForKey of an integer answers whether it is non-zero; intForKey of a boolean answers 1 or
//   0;
//   - boolForKey and intForKey of a string answer the fallback (text is never parsed as a number);
//   - stringForKey of a boolean answers "true" or "false", of an integer its decimal digits.
// An absent key answers the fallback for every type.
class KeyValueStore {
public:
    using WriteObserver = std::function<void(const std::string& key, const Value& value)>;

    static KeyValueStore& instance();

    // Opens (or creates) the store file at `path`, closing any store already open. A file that
    // SQLite finds damaged or not a database (or a folder in its place) is moved aside as
    // "<path>.damaged-N" and an empty store takes its place; when not even that can be made, the
    // store lives in memory until it is closed. Any other file is never moved: one that another
    // program keeps locked past a short wait, one that cannot be opened, or one that cannot be
    // written for lack of disk space is left as it is, and the run goes on in memory; a sound
    // store that is read-only is read first. Each of these cases logs one line. Without a call
    // to open, the first use opens FileUtils::writablePath() + "settings.sqlite".
    void open(const std::string& path);
    // Commits any held writes and closes the store file. The next use opens the default file
    // again, unless open is called.
    void close();
    bool isOpen() const { return opened_; }
    // The file of the open store (also while it has fallen back to memory); empty while closed.
    const std::string& path() const { return path_; }
    // False when the store could not keep a file and holds its values in memory only.
    bool isPersistent() const { return db_ != nullptr; }

    bool boolForKey(const std::string& key, bool fallback = false);
    int intForKey(const std::string& key, int fallback = 0);
    std::string stringForKey(const std::string& key, const std::string& fallback = "");
    bool hasKey(const std::string& key);
    // The value as stored (bool, integer or string), or a null value for an absent key.
    Value valueForKey(const std::string& key);
    // Every key with its value as stored now.
    std::map<std::string, Value> entries();

    // Each write replaces the key's value and type, is readable at once, and is committed to the
    // file before the call returns (a write of the value and type already stored touches no
    // file). A file that stops taking writes is reported once, after which the store keeps its
    // values in memory.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // From now on writes are readable at once as always, but reach the file only at
    // commitHeldWrites (or close), together in one transaction: one wait for the disk where
    // each write would have had its own. Until then a crash loses them all and nothing else.
    void holdWrites();
    // Commits the held writes, if any, and ends the hold; a failure is reported as a failed
    // write is.
    void commitHeldWrites();
    bool isHoldingWrites() const { return holding_; }

    // Observers are called after every write, in the order they were added. Returns a handle.
    std::size_t addWriteObserver(WriteObserver observer);
    void removeWriteObserver(std::size_t handle);

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

private:
    KeyValueStore() = default;
    ~KeyValueStore();

    // Why a file could not serve as the store, which decides what becomes of it.
    enum class Trouble { None, ReadOnly, Busy, Damaged, NoSpace, Unusable };

    void ensureOpen();
    bool openFile(std::string* failure, Trouble* trouble);
    bool loadEntries(std::string* failure);
    void closeFile();
    void write(const std::string& key, Value value);
    bool saveEntry(const std::string& key, const Value& value, std::string* failure);
    bool saveHeldEntries(std::string* failure);
    void stopWritingFile(const std::string& what, const std::string& failure);

    bool opened_ = false;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Every entry is mirrored here, so reads never touch the disk and a write that the file
    // refuses still holds for the rest of the run.
    std::map<std::string, Value> entries_;
    bool holding_ = false;
    std::map<std::string, Value> held_;  // written while holding, not yet in the file
    std::size_t nextObserver_ = 1;
    std::vector<std::pair<std::size_t, WriteObserver>> observers_;
};

}  // namespace engine
