// The store cannot be opened when the program starts: another program holds it (its transaction in
// a store without a write-ahead log), or the file is not a store yet (a sync tool still writing it).
// The program runs on the defaults meanwhile; once the store opens, what it holds must survive and
// what the user did meanwhile must reach it.
#include "OtherWriter.h"
#include "TempDir.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/FakePrompt.h"

#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick::test {
namespace {

QStringList rowsOf(const EntryList& list)
{
    QStringList rows;
    for (int i = 0; i < list.rows(); ++i)
        rows << list.slot(i);
    return rows;
}

const char* const kSchema = "CREATE TABLE keys(path TEXT PRIMARY KEY);"
                            "CREATE TABLE vals(path TEXT, name TEXT, type INTEGER, data BLOB,"
                            " PRIMARY KEY(path, name));";

class StoreOpenedLaterTest : public ::testing::Test {
protected:
    std::string file() const { return dir.file("Lumarick.sqlite3"); }

    // A store of an earlier run, as another program's connection writes it (no write-ahead log).
    static void fillEarlierRun(OtherWriter& writer)
    {
        ASSERT_TRUE(writer.exec(kSchema));
        ASSERT_TRUE(writer.put("ClipEntry0", "ClipEntry0", "1", "'stored clip 0'"));
        ASSERT_TRUE(writer.put("ClipEntry1", "ClipEntry1", "1", "'stored clip 1'"));
        ASSERT_TRUE(writer.put("PermEntry0", "PermEntry0", "1", "'stored pad'"));
        ASSERT_TRUE(writer.put("ToDoEntry0", "ToDoEntry0", "1", "'stored task'"));
        ASSERT_TRUE(writer.put("ToDoEntry0", "Check", "1", "'True'"));
        ASSERT_TRUE(writer.put("Intern", "Insert", "1", "'2'"));
        ASSERT_TRUE(writer.put("Intern", "Warning", "1", "'2'"));
        ASSERT_TRUE(writer.put("MessageEntry", "MessageEntry", "1", "'stored message'"));
    }

    // The program starts: the store, the settings and the lists as loaded.
    void start()
    {
        hive = std::make_unique<store::SqliteHive>(file());
        settingsStore = std::make_unique<store::SettingsStore>(*hive, nullptr, "/usr/bin/lumarick");
        settings = std::make_unique<Settings>(*settingsStore);
        prompt.onAsk = [this] { messages.push_back(prompt.calls.last().text); };
        storage = std::make_unique<ListStorage>(*settings, pad, clip, todo, prompt);
        storage->setPendingNotice([this] { ++notices; });
        storage->loadLists();
    }

    // What the user does while the store cannot be read: copies, a Pad entry, a task, the Timer
    // message, and the settings dialog's OK, which writes every option as the dialog showed it.
    void workOnDefaults()
    {
        for (const char* copied : {"stored clip 1", "copied meanwhile"}) {
            clip.addEntry(QString::fromLatin1(copied), 0);
            if (clip.slot(1).isEmpty())
                clip.deleteEntry(1);
            EXPECT_FALSE(storage->saveClipList());
        }
        pad.addEntry(QStringLiteral("pad meanwhile"), 0);
        EXPECT_FALSE(storage->savePadList());
        todo.appendTask(QStringLiteral("task meanwhile"));
        storage->saveTodoList();
        EXPECT_TRUE(settings->writeSetting(store::keys::timerMessage, QStringLiteral("tea")));
        EXPECT_TRUE(
            settings->writeSetting(store::keys::exchangeOnDoubleClick, QStringLiteral("1"))); // as shown
        EXPECT_TRUE(
            settings->writeSetting(store::keys::alwaysWarnLargeEntry, QStringLiteral("1"))); // changed
        storage->applyNewMaxima();
        EXPECT_TRUE(storage->savesPending());
        EXPECT_TRUE(messages.empty()) << "a store that cannot be opened is no overload";
    }

    // The store as the next start of the program reads it.
    QString storedText(const std::string& section, const std::string& name) const
    {
        store::SqliteHive reader(file());
        const auto value = reader.queryValue(std::string(store::kProductKey) + "\\" + section, name);
        return value ? QString::fromStdString(value->data) : QStringLiteral("<missing>");
    }

    void expectMergedAndStored()
    {
        const QStringList clipRows = {"copied meanwhile", "stored clip 1", "stored clip 0"};
        const QStringList padRows = {"pad meanwhile", "stored pad"};
        EXPECT_EQ(rowsOf(clip), clipRows);
        EXPECT_EQ(rowsOf(pad), padRows);
        ASSERT_EQ(todo.rows(), 2);
        EXPECT_EQ(todo.text(0), QStringLiteral("stored task"));
        EXPECT_TRUE(todo.isChecked(0));
        EXPECT_EQ(todo.text(1), QStringLiteral("task meanwhile"));
        EXPECT_FALSE(storage->savesPending());
        EXPECT_TRUE(messages.empty());

        for (int n = 0; n < clipRows.size(); ++n) {
            const std::string name = "ClipEntry" + std::to_string(n);
            EXPECT_EQ(storedText(name, name), clipRows[n]) << name;
        }
        EXPECT_EQ(storedText("PermEntry0", "PermEntry0"), padRows[0]);
        EXPECT_EQ(storedText("PermEntry1", "PermEntry1"), padRows[1]);
        EXPECT_EQ(storedText("ToDoEntry0", "ToDoEntry0"), QStringLiteral("stored task"));
        EXPECT_EQ(storedText("ToDoEntry0", "Check"), QStringLiteral("True"));
        EXPECT_EQ(storedText("ToDoEntry1", "ToDoEntry1"), QStringLiteral("task meanwhile"));
        EXPECT_EQ(storedText("MessageEntry", "MessageEntry"), QStringLiteral("tea"));
        EXPECT_EQ(storedText("Intern", "Warning"), QStringLiteral("1"));
        EXPECT_EQ(storedText("Intern", "Insert"), QStringLiteral("2")) << "no default written over it";
    }

    TempDir dir;
    std::unique_ptr<store::SqliteHive> hive;
    std::unique_ptr<store::SettingsStore> settingsStore;
    std::unique_ptr<Settings> settings;
    EntryList pad;
    EntryList clip;
    TodoList todo;
    FakePrompt prompt;
    QStringList messages;
    int notices = 0;
    std::unique_ptr<ListStorage> storage;
};

TEST_F(StoreOpenedLaterTest, AStoreHeldAtStartIsTakenInWhenItIsFree)
{
    OtherWriter other(file());
    ASSERT_NO_FATAL_FAILURE(fillEarlierRun(other));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(other.exec("UPDATE vals SET data = data"));

    start();
    EXPECT_FALSE(hive->usable());
    EXPECT_TRUE(hive->busy());
    EXPECT_EQ(hive->openFailure(), store::OpenFailure::Held) << "a passing state: nothing to tell";
    EXPECT_EQ(rowsOf(clip), QStringList({""}));
    EXPECT_EQ(settings->readSetting(store::keys::exchangeOnDoubleClick), QStringLiteral("1"))
        << "the defaults meanwhile";
    EXPECT_EQ(notices, 1) << "the store is tried again";
    workOnDefaults();

    storage->retryPendingSaves();
    EXPECT_TRUE(storage->savesPending());
    EXPECT_FALSE(storage->finishPendingSaves(100)) << "held for good: the wait ends";
    ASSERT_TRUE(other.exec("COMMIT"));

    storage->retryPendingSaves();
    EXPECT_TRUE(hive->usable());
    expectMergedAndStored();
    EXPECT_EQ(settings->readSetting(store::keys::exchangeOnDoubleClick), QStringLiteral("2"))
        << "the store's own options";
}

TEST_F(StoreOpenedLaterTest, AFileThatIsNoStoreYetAtStartIsTakenInOnceItIsOne)
{
    // A sync tool has written the first bytes of the file.
    writeWholeFile(file(), std::string(100, 'x'));
    start();
    EXPECT_FALSE(hive->usable());
    EXPECT_FALSE(hive->busy());
    workOnDefaults();
    EXPECT_FALSE(storage->finishPendingSaves(100));
    EXPECT_EQ(readWholeFile(file()), std::string(100, 'x'));

    // ... and now the whole store is there.
    const std::string whole = dir.file("whole.sqlite3");
    {
        OtherWriter writer(whole);
        ASSERT_NO_FATAL_FAILURE(fillEarlierRun(writer));
    }
    ASSERT_EQ(std::rename(whole.c_str(), file().c_str()), 0);
    storage->retryPendingSaves();
    expectMergedAndStored();
}

} // namespace
} // namespace lumarick::test
