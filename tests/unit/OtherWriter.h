#pragma once

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace lumarick::test {

// Another program's connection to the store file, as the sqlite3 shell or a sync tool opens it:
// it writes whatever it likes, of any type and size, and may hold the file locked.
class OtherWriter {
public:
    explicit OtherWriter(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~OtherWriter() { sqlite3_close(db_); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    bool exec(const std::string& sql)
    {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Stores a value of the product key's section as the SQL expressions type and data give it.
    bool put(const std::string& section, const std::string& name, const std::string& typeSql,
             const std::string& dataSql)
    {
        const std::string path = "Software\\Quorvel\\Lumarick\\" + section;
        return exec("INSERT OR IGNORE INTO keys(path) VALUES('" + path + "');" +
                    "INSERT OR REPLACE INTO vals(path, name, type, data) VALUES('" + path + "', '" + name +
                    "', " + typeSql + ", " + dataSql + ")");
    }

    // Stores a string value of size bytes whose first bytes are start and the rest NULs, written in
    // place so that neither this connection nor the test holds the whole value in memory.
    bool putLarge(const std::string& section, std::size_t size, std::string_view start)
    {
        if (!put(section, section, "1", "zeroblob(" + std::to_string(size) + ")"))
            return false;
        const std::string path = "Software\\Quorvel\\Lumarick\\" + section;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_int64 row = 0;
        if (sqlite3_prepare_v2(db_, "SELECT rowid FROM vals WHERE path = ?1 AND name = ?2", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, section.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                row = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        sqlite3_blob* blob = nullptr;
        bool written = sqlite3_blob_open(db_, "main", "vals", "data", row, 1, &blob) == SQLITE_OK &&
                       sqlite3_blob_write(blob, start.data(), static_cast<int>(start.size()), 0) == SQLITE_OK;
        return sqlite3_blob_close(blob) == SQLITE_OK && written;
    }

    // The first column of the first row as text, "<none>" without a row, "<error>" on failure.
    std::string scalar(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                result = text ? reinterpret_cast<const char*>(text) : "<null>";
            } else if (step == SQLITE_DONE) {
                result = "<none>";
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

} // namespace lumarick::test
