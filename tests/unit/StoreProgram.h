#pragma once

#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/FakePrompt.h"

#include <QStringList>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace lumarick::test {

// The program's store and lists over one file, as the program builds them, with the titles of the
// messages it showed.
struct StoreProgram {
    explicit StoreProgram(const std::string& file)
        : hive(file), store(hive, nullptr, "/usr/bin/lumarick"), settings(store),
          storage(settings, pad, clip, todo, prompt)
    {
        prompt.onAsk = [this] { shown.push_back(prompt.calls.last().title); };
    }

    static QStringList rowsOf(const EntryList& list)
    {
        QStringList rows;
        for (int i = 0; i < list.rows(); ++i)
            rows << list.slot(i);
        return rows;
    }

    store::SqliteHive hive;
    store::SettingsStore store;
    Settings settings;
    EntryList pad;
    EntryList clip;
    TodoList todo;
    FakePrompt prompt;
    QStringList shown;
    ListStorage storage;
};

// The store file as another program sees it, through SQLite's own file layer whatever VFS a test
// put in front of it.
class StoreImage {
public:
    explicit StoreImage(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, "unix");
    }
    ~StoreImage() { sqlite3_close(db_); }
    StoreImage(const StoreImage&) = delete;
    StoreImage& operator=(const StoreImage&) = delete;

    std::string integrity() { return text("PRAGMA integrity_check", {}); }
    // Slots 0 … last of a list as stored ("<none>" for a missing one).
    QStringList slots(const char* prefix, int last = 24)
    {
        QStringList list;
        for (int n = 0; n <= last; ++n) {
            const std::string section = prefix + std::to_string(n);
            list << QString::fromStdString(
                text("SELECT CAST(data AS TEXT) FROM vals WHERE path = ?1 AND name = ?2",
                     {std::string(store::kProductKey) + '\\' + section, section}));
        }
        return list;
    }
    std::string setting(const std::string& section, const std::string& name)
    {
        return text("SELECT CAST(data AS TEXT) FROM vals WHERE path = ?1 AND name = ?2",
                    {std::string(store::kProductKey) + '\\' + section, name});
    }

private:
    std::string text(const char* sql, const std::vector<std::string>& arguments)
    {
        sqlite3_stmt* stmt = nullptr;
        std::string result = "<error>";
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            for (std::size_t i = 0; i < arguments.size(); ++i)
                sqlite3_bind_text(stmt, static_cast<int>(i + 1), arguments[i].c_str(), -1, SQLITE_TRANSIENT);
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_ROW) {
                const unsigned char* value = sqlite3_column_text(stmt, 0);
                result = value ? reinterpret_cast<const char*>(value) : "";
            } else if (step == SQLITE_DONE) {
                result = "<none>";
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3* db_ = nullptr;
};

} // namespace lumarick::test
