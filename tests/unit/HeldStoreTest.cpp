// Another program holds the store file (the sqlite3 shell inside BEGIN EXCLUSIVE, a backup or sync
// tool): saves must neither wait on the user-interface thread nor be lost.
#include "ListsFixture.h"
#include "OtherWriter.h"

#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace lumarick::test {
namespace {

class HeldStoreTest : public ListsFixture {
protected:
    void SetUp() override
    {
        // The row must be in the file before the load: later checks use "old" both as what the
        // store still shows during a hold and as the entry that new ones push down.
        writeEntry("ClipEntry", 0, QStringLiteral("old"));
        storage.loadLists();
        storage.setPendingNotice([this] { ++notices; });
    }

    // The other program lets go of the store 300 ms into the program's wait for its saves; whether
    // they all landed within the wait.
    bool savesLandOnceReleased()
    {
        std::thread release([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.exec("COMMIT");
        });
        const bool landed = storage.finishPendingSaves(5000);
        release.join();
        return landed;
    }

    // Built after the base part and destroyed before it, so the directory exists for as long as
    // this member uses the file.
    OtherWriter other{dir.file("Lumarick.sqlite3")};
    int notices = 0;
};

TEST_F(HeldStoreTest, SavesWaitWhileTheStoreIsHeldAndLandWithTheLatestListsOnceItIsFree)
{
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(other.exec("UPDATE vals SET data = data WHERE name = 'ClipEntry0'"));

    clip.addEntry(QStringLiteral("new 1"), 0);
    QElapsedTimer held;
    held.start();
    EXPECT_FALSE(storage.saveClipList());
    RecordProperty("heldSaveMs", static_cast<int>(held.elapsed()));
    EXPECT_TRUE(messages.empty()) << "a held store is no overload";
    EXPECT_TRUE(storage.savesPending());
    EXPECT_EQ(notices, 1);

    todo.appendTask(QStringLiteral("task"), true);
    storage.saveTodoList();
    pad.addEntry(QStringLiteral("pad"), 0);
    EXPECT_FALSE(storage.savePadList());
    clip.addEntry(QStringLiteral("new 2"), 0);
    EXPECT_FALSE(storage.saveClipList());
    storage.retryPendingSaves();
    EXPECT_TRUE(storage.savesPending());
    EXPECT_EQ(notices, 1) << "one notice while saves wait";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("old"));

    ASSERT_TRUE(other.exec("COMMIT"));
    storage.retryPendingSaves();
    EXPECT_FALSE(storage.savesPending());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("new 2"));
    EXPECT_EQ(stored("ClipEntry", 1), QStringLiteral("new 1"));
    EXPECT_EQ(stored("ClipEntry", 2), QStringLiteral("old"));
    EXPECT_EQ(stored("ClipEntry", 3), QString());
    EXPECT_EQ(stored("PermEntry", 0), QStringLiteral("pad"));
    EXPECT_EQ(stored("ToDoEntry", 0), QStringLiteral("task"));
    EXPECT_EQ(stored("ToDoEntry", 0, "Check"), QStringLiteral("True"));

    // Later holds start a new round of waiting.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(storage.saveClipList());
    EXPECT_EQ(notices, 2);
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(storage.saveClipList()) << "a save that lands clears what waited";
    EXPECT_FALSE(storage.savesPending());
}

TEST_F(HeldStoreTest, TheEndOfTheProgramWaitsABoundedTimeForTheStore)
{
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    clip.addEntry(QStringLiteral("copied last"), 0);
    EXPECT_FALSE(storage.saveClipList(false));
    // Held for good: the wait ends, and the list is still whole in memory.
    EXPECT_FALSE(storage.finishPendingSaves(100));
    EXPECT_EQ(clip.slot(0), QStringLiteral("copied last"));

    // Released while the program waits: the save lands.
    EXPECT_TRUE(savesLandOnceReleased());
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("copied last"));
    EXPECT_EQ(stored("ClipEntry", 1), QStringLiteral("old"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(HeldStoreTest, NewMaximaKeepTheEntriesWhoseSaveWaits)
{
    for (int n = 1; n <= 5; ++n)
        writeEntry("PermEntry", n - 1, QStringLiteral("stored pad %1").arg(n));
    writeEntry("ToDoEntry", 0, QStringLiteral("stored task"));
    pad.removeAll();
    clip.removeAll();
    storage.loadLists();
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    clip.addEntry(QStringLiteral("new 1"), 0);
    EXPECT_FALSE(storage.saveClipList());
    clip.addEntry(QStringLiteral("new 2"), 0);
    EXPECT_FALSE(storage.saveClipList());
    todo.appendTask(QStringLiteral("new task"));
    storage.saveTodoList();
    // The settings dialog's OK: every list smaller, and loaded again.
    EXPECT_TRUE(settings.writeSetting(store::keys::clipListMaximum, QStringLiteral("1")));
    EXPECT_TRUE(settings.writeSetting(store::keys::padListMaximum, QStringLiteral("2")));
    EXPECT_TRUE(settings.writeSetting(store::keys::todoListMaximum, QStringLiteral("2")));
    storage.applyNewMaxima();

    // Lowering a maximum keeps the entries with the lowest slots: for the lists whose save waits,
    // those the user has, not the older ones in the store.
    EXPECT_EQ(rowsOf(clip), QStringList({"new 2", "new 1"}));
    EXPECT_EQ(rowsOf(pad), QStringList({"stored pad 1", "stored pad 2", "stored pad 3"}));
    ASSERT_EQ(todo.rows(), 2);
    EXPECT_EQ(todo.text(1), QStringLiteral("new task"));
    EXPECT_TRUE(messages.empty());

    ASSERT_TRUE(other.exec("COMMIT"));
    storage.retryPendingSaves();
    EXPECT_FALSE(storage.savesPending());
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("new 2"));
    EXPECT_EQ(stored("ClipEntry", 1), QStringLiteral("new 1"));
    EXPECT_EQ(stored("ClipEntry", 2), std::nullopt) << "dropped above the new maximum";
    EXPECT_EQ(stored("PermEntry", 2), QStringLiteral("stored pad 3"));
    EXPECT_EQ(stored("PermEntry", 3), std::nullopt);
    EXPECT_EQ(stored("ToDoEntry", 1), QStringLiteral("new task"));
    EXPECT_EQ(settings.readSetting(store::keys::clipListMaximum), QStringLiteral("1"));
    EXPECT_EQ(other.scalar("SELECT data FROM vals WHERE name = 'ClipEntriesMax'"), "1");
}

TEST_F(HeldStoreTest, SettingWritesWaitWhileTheStoreIsHeldAndLandOnceItIsFree)
{
    write("Intern", "Insert", QStringLiteral("2"));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    // The window moved, an option and the Timer message set: each is what the program reads from
    // now on, though the store has none of them yet.
    EXPECT_TRUE(settings.writeSetting(store::keys::mainWindowLeft, QStringLiteral("1200")));
    EXPECT_TRUE(settings.writeSetting(store::keys::mainWindowTop, QStringLiteral("900")));
    EXPECT_TRUE(settings.writeSetting(store::keys::timerMessage, QStringLiteral("tea")));
    EXPECT_TRUE(settings.writeSetting(store::keys::timerMessage, QStringLiteral("tea is ready")));
    EXPECT_TRUE(settings.writeSetting(store::keys::exchangeOnDoubleClick, QStringLiteral("2")))
        << "as stored";
    EXPECT_EQ(settings.readSetting(store::keys::mainWindowLeft), QStringLiteral("1200"));
    EXPECT_EQ(settings.readSetting(store::keys::timerMessage), QStringLiteral("tea is ready"));
    EXPECT_TRUE(storage.savesPending());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM vals WHERE name IN ('Left', 'Top', 'MessageEntry')"), "0");

    storage.retryPendingSaves();
    EXPECT_TRUE(storage.savesPending());
    ASSERT_TRUE(other.exec("COMMIT"));
    storage.retryPendingSaves();
    EXPECT_FALSE(storage.savesPending());
    const auto value = [this](const char* section, const char* name) {
        const auto raw = sqlite.queryValue(std::string(store::kProductKey) + "\\" + section, name);
        return raw ? QString::fromStdString(raw->data) : QStringLiteral("<missing>");
    };
    EXPECT_EQ(value("Intern", "Left"), QStringLiteral("1200"));
    EXPECT_EQ(value("Intern", "Top"), QStringLiteral("900"));
    EXPECT_EQ(value("Intern", "Insert"), QStringLiteral("2"));
    EXPECT_EQ(value("MessageEntry", "MessageEntry"), QStringLiteral("tea is ready"));

    // A write that meets a free store lands at once, also after others waited.
    EXPECT_TRUE(settings.writeSetting(store::keys::mainWindowLeft, QStringLiteral("60")));
    EXPECT_EQ(value("Intern", "Left"), QStringLiteral("60"));
}

TEST_F(HeldStoreTest, TheEndOfTheProgramWaitsABoundedTimeForHeldSettingWrites)
{
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    settings.writeSetting(store::keys::calcMemory, QStringLiteral("42"));
    EXPECT_FALSE(storage.finishPendingSaves(100));
    EXPECT_EQ(settings.readSetting(store::keys::calcMemory), QStringLiteral("42"));

    EXPECT_TRUE(savesLandOnceReleased());
    const auto raw = sqlite.queryValue(std::string(store::kProductKey) + "\\CalcEntry", "M1");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->data, "42");
}

} // namespace
} // namespace lumarick::test
