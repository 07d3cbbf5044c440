// The persistent key-value store for settings and flags: booleans, integers and strings by key,
// kept in one SQLite file in the writable folder. Every write is on disk when the call returns;
// a damaged file is moved aside and replaced by an empty store, so the game always runs on.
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

    // Opens (or creates) the store file at `path`, closing any store already open. A file that is
    // not a readable store is moved aside as "<path>.damaged-N" and an empty store takes its
    // place; when not even that can be made, the store lives in memory until it is closed. A sound
    // store that is read-only is read, and one that cannot be written for lack of disk space is
    // left as it is; in both the run goes on in memory. Each of these cases logs one line. Without
    // a call to open, the first use opens FileUtils::writablePath() + "settings.sqlite".
    void open(const std::string& path);
    // Closes the store file. The next use opens the default file again, unless open is called.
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
    // file before the call returns. A file that stops taking writes is reported once, after
    // which the store keeps its values in memory.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Observers are called after every write, in the order they were added. Returns a handle.
    std::size_t addWriteObserver(WriteObserver observer);
    void removeWriteObserver(std::size_t handle);

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

private:
    KeyValueStore() = default;
    ~KeyValueStore();

    void ensureOpen();
    bool openFile(std::string* failure, bool* readOnly);
    bool loadEntries(std::string* failure);
    void closeFile();
    void write(const std::string& key, Value value);
    bool saveEntry(const std::string& key, const Value& value, std::string* failure);

    bool opened_ = false;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Every entry is mirrored here, so reads never touch the disk and a write that the file
    // refuses still holds for the rest of the run.
    std::map<std::string, Value> entries_;
    std::size_t nextObserver_ = 1;
    std::vector<std::pair<std::size_t, WriteObserver>> observers_;
};

}  // namespace engine
