/*
 * Runs the shared hive contract tests against the SQLite store. The backend class gives the typed
 * suite a hive on its own temporary folder, a base path, and a way to plant text through a
 * separate SQLite connection, past the hive's own write path.
 */
#include "TempDir.h"
#include "contract/HiveContract.h"
#include "store/SqliteHive.h"

#include <sqlite3.h>

namespace lumarick::test {
namespace {

// A fresh store file per test.
class SqliteBackend {
public:
    SqliteBackend() : hive_(dir_.file("config/Quorvel/Lumarick.sqlite3")) { EXPECT_TRUE(hive_.usable()); }

    store::Hive& hive() { return hive_; }
    std::string base() const { return "Software\\Quorvel\\Lumarick"; }

    // As the sqlite3 shell would: its own connection, the text's bytes and a NUL.
    bool writeForeignText(const std::string& path, const std::string& name, const std::string& text)
    {
        if (!hive_.createKey(path))
            return false;
        sqlite3* db = nullptr;
        bool written = false;
        if (sqlite3_open_v2(hive_.file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            // The NUL is part of the stored bytes: "ab" is bound as a blob of 3 bytes, not 2.
            const std::string data = text + '\0';
            if (sqlite3_prepare_v2(db,
                                   "INSERT OR REPLACE INTO vals(path, name, type, data) VALUES(?, ?, 1, ?)",
                                   -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_bind_blob(stmt, 3, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT) ==
                    SQLITE_OK)
                written = sqlite3_step(stmt) == SQLITE_DONE;
            // Finalizing comes before closing, since sqlite3_close refuses a connection with open
            // statements; a null statement is fine here.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return written;
    }

private:
    // Declared before hive_, which takes its path from it and must close before the folder goes.
    TempDir dir_;
    store::SqliteHive hive_;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, HiveContract, SqliteBackend);

} // namespace lumarick::test
