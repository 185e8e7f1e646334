// The store's write-ahead log beside a full Clip-List saved again and again: bounded while the saves
// come, emptied once they are quiet and the log has outgrown the store, and every save kept.
#include "TempDir.h"
#include "store/SettingKeys.h"
#include "store/SqliteHive.h"
#include "unit/OtherWriter.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using lumarick::store::HiveTransaction;
using lumarick::store::kProductKey;
using lumarick::store::kTypeString;
using lumarick::store::SqliteHive;
using lumarick::test::OtherWriter;
using lumarick::test::TempDir;

namespace {

constexpr int kSlots = 101;                // ClipEntriesMax 100
constexpr std::size_t kEntryBytes = 16362; // the longest entry
constexpr long long kListBytes = kSlots * static_cast<long long>(kEntryBytes);
// The log is copied back into the store once a commit leaves it with 1000 pages or more (frames of
// a 4096-byte page and a 24-byte header): it never holds more than that and the save that passed it.
constexpr long long kLogBound = 1000 * (4096 + 24) + 2 * kListBytes;

std::string section(int slot)
{
    return "ClipEntry" + std::to_string(slot);
}

// The n-th copy of the run, as long as an entry may be.
std::string entry(int n)
{
    std::string text(kEntryBytes, static_cast<char>('a' + n % 26));
    const std::string number = std::to_string(n);
    text.replace(0, number.size(), number);
    return text;
}

// The Clip-List after copy `newest`, saved whole in one transaction as the list storage does: a new
// entry on top shifts every other one down a slot, so every value changes.
bool saveList(SqliteHive& hive, int newest)
{
    HiveTransaction transaction(hive);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string key = std::string(kProductKey) + "\\" + section(slot);
        if (!hive.createKey(key) || !hive.setValue(key, section(slot), kTypeString, entry(newest - slot)))
            return false;
    }
    return transaction.commit();
}

// Every slot holds the list of copy `newest`.
::testing::AssertionResult holdsList(const SqliteHive& hive, int newest)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto value = hive.queryValue(std::string(kProductKey) + "\\" + section(slot), section(slot));
        if (!value || value->data != entry(newest - slot))
            return ::testing::AssertionFailure() << section(slot) << " does not hold copy " << newest - slot;
    }
    return ::testing::AssertionSuccess();
}

long long sizeOf(const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<long long>(size);
}

class SqliteHiveJournalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.valid()); }

    std::string file() const { return dir.file("Lumarick.sqlite3"); }
    long long logSize() const { return sizeOf(file() + "-wal"); }
    long long storeSize() const { return sizeOf(file()); }

    TempDir dir;
};

} // namespace

TEST_F(SqliteHiveJournalTest, FullListSavesKeepTheLogBoundedAndAQuietMomentEmptiesIt)
{
    int newest = kSlots;
    {
        SqliteHive hive(file());
        ASSERT_TRUE(hive.usable());
        int notices = 0;
        hive.setJournalNotice([&notices] { ++notices; });

        // A run of copies, past several of the log's checkpoints.
        for (int n = 0; n < 12; ++n) {
            ASSERT_TRUE(saveList(hive, ++newest));
            EXPECT_LE(logSize(), kLogBound) << "after save " << n;
        }
        // Once per save, not per value; a save that changes nothing adds nothing to the log.
        EXPECT_EQ(notices, 12);
        ASSERT_TRUE(saveList(hive, newest));
        EXPECT_EQ(notices, 12);

        // Quiet: what the log holds now is no larger than the store, or it is emptied.
        EXPECT_TRUE(hive.trimJournal());
        EXPECT_LE(logSize(), storeSize());
        EXPECT_GT(storeSize(), kListBytes);

        // Two more copies outgrow the store; the next quiet moment leaves no log at all.
        ASSERT_TRUE(saveList(hive, ++newest));
        ASSERT_TRUE(saveList(hive, ++newest));
        EXPECT_GT(logSize(), storeSize());
        EXPECT_TRUE(hive.trimJournal());
        EXPECT_EQ(logSize(), 0);
        EXPECT_TRUE(holdsList(hive, newest));

        // One copy after that stays in the log, which is no larger than the store: emptying it
        // would write the whole list again for a log of the store's size.
        ASSERT_TRUE(saveList(hive, ++newest));
        const long long oneSave = logSize();
        EXPECT_GT(oneSave, kListBytes);
        EXPECT_TRUE(hive.trimJournal());
        EXPECT_EQ(logSize(), oneSave);
    }
    SqliteHive reopened(file());
    EXPECT_TRUE(holdsList(reopened, newest));
}

TEST_F(SqliteHiveJournalTest, ALogThatStartedOverInsideItsLargerFileIsEmptiedOnceQuiet)
{
    SqliteHive hive(file());
    ASSERT_TRUE(saveList(hive, kSlots));
    OtherWriter other(file());
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(other.db(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
              SQLITE_OK);
    // Two saves make the log file twice the store; once they are copied back (here by another
    // connection, as the log's own checkpoint does in a run of copies), the next save starts the
    // log over at the start of that file, which keeps its size.
    ASSERT_TRUE(saveList(hive, kSlots + 1));
    ASSERT_TRUE(saveList(hive, kSlots + 2));
    int frames = 0;
    int copied = 0;
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(other.db(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied),
              SQLITE_OK);
    ASSERT_EQ(copied, frames);
    ASSERT_TRUE(saveList(hive, kSlots + 3));
    ASSERT_GT(logSize(), storeSize());

    EXPECT_TRUE(hive.trimJournal());
    EXPECT_EQ(logSize(), 0);
    EXPECT_TRUE(holdsList(hive, kSlots + 3));
}

TEST_F(SqliteHiveJournalTest, ASaveRightBeforeTheProcessIsKilledIsKept)
{
    const int newest = kSlots + 8;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Saves that pass a checkpoint and a log cut short, a quiet moment, and one save after it.
        SqliteHive hive(file());
        bool saved = true;
        for (int n = kSlots + 1; n < newest; ++n)
            saved = saved && saveList(hive, n);
        hive.trimJournal();
        if (!saved || !saveList(hive, newest))
            ::_exit(1);
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
    SqliteHive reopened(file());
    EXPECT_TRUE(holdsList(reopened, newest));
}

TEST_F(SqliteHiveJournalTest, AStoreAnotherProgramHoldsKeepsItsLogUntilItIsFree)
{
    const struct {
        const char* what;
        const char* hold;
    } holds[] = {
        {"another program reads", "BEGIN; SELECT count(*) FROM vals"},
        {"another program writes", "BEGIN IMMEDIATE"},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE(h.what);
        TempDir folder;
        const std::string store = folder.file("Lumarick.sqlite3");
        SqliteHive hive(store);
        ASSERT_TRUE(saveList(hive, kSlots + 1));
        ASSERT_TRUE(saveList(hive, kSlots + 2));
        const long long log = sizeOf(store + "-wal");
        ASSERT_GT(log, sizeOf(store));

        OtherWriter other(store);
        ASSERT_TRUE(other.exec(h.hold));
        EXPECT_FALSE(hive.trimJournal());
        EXPECT_EQ(sizeOf(store + "-wal"), log);
        EXPECT_TRUE(holdsList(hive, kSlots + 2));

        ASSERT_TRUE(other.exec("COMMIT"));
        EXPECT_TRUE(hive.trimJournal());
        EXPECT_EQ(sizeOf(store + "-wal"), 0);
        EXPECT_TRUE(holdsList(hive, kSlots + 2));
    }
}
