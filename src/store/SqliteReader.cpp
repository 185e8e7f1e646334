/*
 * Answers lookups in an SQLite store over one read-only connection, opened by the constructor and
 * closed by the destructor. Both lookups prepare a statement of their own, bind, step once and
 * finalize it, so no statement outlives its call. A failure on the way gives the same answer as a
 * row that is not there.
 */
#include "store/SqliteReader.h"

#include <sqlite3.h>

namespace lumarick::store {

SqliteReader::SqliteReader(const std::string& file) : file_(file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it must be closed as
        // well. db_ stays null, which is what usable() and both lookups test.
        sqlite3_close(db);
        return;
    }
    // A program that is writing holds its lock for moments only.
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
}

SqliteReader::~SqliteReader()
{
    sqlite3_close(db_);
}

bool SqliteReader::keyExists(const std::string& path) const
{
    if (!db_)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM keys WHERE path = ?1", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

std::optional<RawValue> SqliteReader::queryValue(const std::string& path, const std::string& name) const
{
    if (!db_)
        return std::nullopt;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, data FROM vals WHERE path = ?1 AND name = ?2", -1, &statement,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_text(statement, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::optional<RawValue> value;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        value.emplace();
        value->type = sqlite3_column_int(statement, 0);
        const void* data = sqlite3_column_blob(statement, 1);
        const int size = sqlite3_column_bytes(statement, 1);
        // SQLite gives a null pointer for NULL and for a zero-length blob: the value then exists
        // with its type and empty data.
        if (data)
            value->data.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    sqlite3_finalize(statement);
    return value;
}

} // namespace lumarick::store
