/*
 * Wires a settings store, three lists and their storage over one SQLite file in a temporary
 * directory, so tests can run saves and loads end to end. Values written through the helpers pass
 * through settings, store and the refusing hive before reaching SQLite, while reads for checking
 * go to SQLite directly.
 */
#pragma once

#include "FakePrompt.h"
#include "TempDir.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/RefusingHive.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lumarick::test {

// The three lists over a real store file, with the message box recorded.
class ListsFixture : public ::testing::Test {
protected:
    ListsFixture()
        : sqlite(dir.file("Lumarick.sqlite3")), hive(sqlite), store(hive, nullptr, "/usr/bin/lumarick"),
          settings(store), storage(settings, pad, clip, todo, prompt)
    {
    }

    void write(const QString& section, const QString& name, const QString& value)
    {
        // A failed assertion leaves only this helper, so the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(settings.writeSetting(section, name, value));
    }
    void writeEntry(const char* prefix, int n, const QString& value)
    {
        // An entry's section and value share one name: prefix "ClipEntry" with 3 gives value
        // "ClipEntry3" in section "ClipEntry3".
        const QString section = QLatin1String(prefix) + QString::number(n);
        write(section, section, value);
    }
    // The stored entry exactly as stored; nullopt when the value is missing.
    std::optional<QString> stored(const char* prefix, int n, const char* name = nullptr) const
    {
        const std::string section = prefix + std::to_string(n);
        // Asks SQLite itself, past the hive and the settings, so the answer is what the file
        // holds.
        const auto value =
            sqlite.queryValue(std::string(store::kProductKey) + "\\" + section, name ? name : section);
        if (!value)
            return std::nullopt;
        return QString::fromStdString(value->data);
    }
    static QStringList rowsOf(const EntryList& list)
    {
        QStringList rows;
        for (int i = 0; i < list.rows(); ++i)
            rows << list.slot(i);
        return rows;
    }
    void refuse(const QString& section)
    {
        // One key is held at a time; a second call replaces the first.
        hive.refusedKey = std::string(store::kProductKey) + "\\" + section.toStdString();
    }

    // Members are built in this order and destroyed in reverse, so each must stay below those its
    // constructor takes.
    TempDir dir;
    store::SqliteHive sqlite;
    RefusingHive hive;
    store::SettingsStore store;
    Settings settings;
    EntryList pad;
    EntryList clip;
    TodoList todo;
    FakePrompt prompt;
    QList<FakePrompt::Call>& messages = prompt.calls;
    ListStorage storage;
};

} // namespace lumarick::test
