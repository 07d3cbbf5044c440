// Test support: what a second connection reads from a settings store file, to tell what has
// reached the disk from what the store only holds in memory. Header only.
#pragma once

#include <sqlite3.h>

#include <string>

namespace testsupport {

// The value of `key` in the store file at `file` as text, "(absent)" without a row, "(no
// file)" when the file cannot be opened.
inline std::string valueInStoreFile(const std::string& file, const std::string& key) {
    sqlite3* other = nullptr;
    std::string answer = "(no file)";
    if (sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        answer = "(absent)";
        if (sqlite3_prepare_v2(other, "SELECT value FROM entries WHERE key = ?", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                answer = text ? reinterpret_cast<const char*>(text) : "";
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(other);
    return answer;
}

}  // namespace testsupport
