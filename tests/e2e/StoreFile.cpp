/*
 * Reads and probes a SQLite store through short-lived connections. Both methods open their own
 * Connection, whose destructor closes it on every return path, so calls share only the path.
 */
#include "StoreFile.h"

#include <sqlite3.h>

namespace lumarick::e2e {

namespace {

// Ends in a separator because value() appends the section name directly.
const std::string kProductKey = "Software\\Quorvel\\Lumarick\\";

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const std::string& path, int flags)
    {
        // SQLite can hand back a handle even when opening fails, so it is closed here; the null db
        // then tells callers to give up.
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        } else {
            sqlite3_busy_timeout(db, 5000);
        }
    }
    ~Connection() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

std::optional<std::string> StoreFile::value(const std::string& section, const std::string& name) const
{
    Connection c(path_, SQLITE_OPEN_READONLY);
    if (!c.db) {
        return std::nullopt;
    }
    // Declared after the connection so it is finalized first; sqlite3_close() refuses while a
    // statement is still open.
    Statement s(c.db, "SELECT data FROM vals WHERE path = ?1 AND name = ?2");
    if (!s.stmt) {
        return std::nullopt;
    }
    const std::string key = kProductKey + section;
    sqlite3_bind_text(s.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s.stmt, 0));
    std::string text(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0)));
    // Drops one trailing NUL at most: "abc\0" gives "abc".
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

bool StoreFile::heldByAnother() const
{
    Connection c(path_, SQLITE_OPEN_READWRITE);
    if (!c.db) {
        return false;
    }
    // Replaces the five-second wait set by Connection, so a held lock is reported at once.
    sqlite3_busy_timeout(c.db, 0);
    const int begun = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_OK) {
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // The low byte is the primary code, so extended forms count too: SQLITE_BUSY_RECOVERY is 261,
    // and 261 & 0xFF is 5, SQLITE_BUSY.
    return (begun & 0xFF) == SQLITE_BUSY;
}

} // namespace lumarick::e2e
