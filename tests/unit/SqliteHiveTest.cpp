#include "store/SqliteHive.h"

#include "OtherWriter.h"
#include "RandomBytes.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using lumarick::store::HiveTransaction;
using lumarick::store::kTypeDWord;
using lumarick::store::kTypeString;
using lumarick::store::OpenFailure;
using lumarick::store::RawValue;
using lumarick::store::SqliteHive;
using lumarick::test::OtherWriter;
using lumarick::test::randomBytes;
using lumarick::test::readWholeFile;
using lumarick::test::TempDir;
using lumarick::test::writeWholeFile;

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// GoogleTest builds a new fixture for each test, so no store file carries over from one test to
// the next.
class SqliteHiveTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE(dir.valid()); }

    std::string storeFile() const { return dir.file("config/Quorvel/Lumarick.sqlite3"); }

    TempDir dir;
};

// Four levels deep: creating this key also creates its three ancestors, so it accounts for four
// rows in the keys table. Some tests below count on that number.
const std::string kIntern = "Software\\Quorvel\\Lumarick\\Intern";

} // namespace

TEST_F(SqliteHiveTest, CreatesPrivateFolderAndFile)
{
    SqliteHive hive(storeFile());
    EXPECT_TRUE(hive.usable());
    EXPECT_EQ(modeOf(dir.file("config/Quorvel")), 0700u);
    EXPECT_EQ(modeOf(dir.file("config")), 0700u);
    EXPECT_EQ(modeOf(storeFile()), 0600u);
}

TEST_F(SqliteHiveTest, KeepsAnExistingStoreAcrossOpenings)
{
    {
        // The inner scope closes this hive, so the second one can get the value only from the
        // file.
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
        ASSERT_TRUE(hive.setValue(kIntern, "AlwaysOnTop", kTypeString, "2"));
    }
    SqliteHive again(storeFile());
    ASSERT_TRUE(again.usable());
    std::optional<RawValue> value = again.queryValue(kIntern, "AlwaysOnTop");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "2");
}

TEST_F(SqliteHiveTest, UsesTheDocumentedSchemaAndIsReadableWithOneQuery)
{
    {
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
        ASSERT_TRUE(hive.setValue(kIntern, "AlwaysOnTop", kTypeString, "1"));
    }
    OtherWriter raw(storeFile());
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.scalar("SELECT data FROM vals WHERE path='Software\\Quorvel\\Lumarick\\Intern' AND "
                         "name='AlwaysOnTop'"),
              "1");
    EXPECT_EQ(raw.scalar("SELECT typeof(data) || ' ' || type FROM vals"), "blob 1");
    EXPECT_EQ(raw.scalar("SELECT group_concat(path, '|') FROM (SELECT path FROM keys ORDER BY path)"),
              "Software|Software\\Quorvel|Software\\Quorvel\\Lumarick|Software\\Quorvel\\Lumarick\\Intern");
}

// Every level and the value rules are in the hive contract; these are the file's own path rules.
TEST_F(SqliteHiveTest, EmptyLevelsNameNoKey)
{
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey("a\\b\\c"));
    // One trailing separator is tolerated and names the same key as a\b, while an empty level in
    // the middle names nothing.
    EXPECT_TRUE(hive.keyExists("a\\b\\"));
    EXPECT_FALSE(hive.keyExists("a\\\\b"));
    EXPECT_FALSE(hive.createKey("x\\\\y"));
    // The refused path must not leave its valid first level behind: the whole path is judged
    // before any row is written.
    EXPECT_FALSE(hive.keyExists("x"));
}

TEST_F(SqliteHiveTest, ValueNamesCompareExactly)
{
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey(kIntern));
    ASSERT_TRUE(hive.setValue(kIntern, "Left", kTypeString, "200"));
    EXPECT_EQ(hive.queryValue(kIntern, "Left")->data, "200");
    // An exact, case-sensitive match: Left and left are two different names.
    EXPECT_FALSE(hive.queryValue(kIntern, "left"));
}

struct RoundTripCase {
    // Used as the test's name suffix, so it has to be unique and made of letters, digits and
    // underscores.
    const char* label;
    int type;
    std::string data;
};

// The label, not the bytes (megabytes of them), in listings and failures.
void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.label;
}

// Joins the fixture's folder with a parameter, so each case runs on a store of its own.
class SqliteHiveRoundTrip : public SqliteHiveTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SqliteHiveRoundTrip, ReadsBackTheExactBytes)
{
    const RoundTripCase& c = GetParam();
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey("Software\\Quorvel\\Lumarick\\ClipEntry0"));
    ASSERT_TRUE(hive.setValue("Software\\Quorvel\\Lumarick\\ClipEntry0", "ClipEntry0", c.type, c.data));
    std::optional<RawValue> value = hive.queryValue("Software\\Quorvel\\Lumarick\\ClipEntry0", "ClipEntry0");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, c.type);
    // Sizes are compared separately so that a truncated value fails with two readable numbers.
    EXPECT_EQ(value->data.size(), c.data.size());
    // EXPECT_TRUE on the comparison rather than EXPECT_EQ, which would print megabytes of raw
    // bytes on a mismatch.
    EXPECT_TRUE(value->data == c.data);
}

// Texts in every script, numbers and NULs are in the hive contract; the file also keeps bytes that
// are no text at all, of any size.
INSTANTIATE_TEST_SUITE_P(
    Values, SqliteHiveRoundTrip,
    ::testing::Values(RoundTripCase{"InvalidUtf8", kTypeString, "\xff\xfe\x80 \xc3\x28 end"},
                      RoundTripCase{"OneMegabyte", kTypeString, randomBytes(1 << 20, 1)},
                      RoundTripCase{"FiveMegabytes", kTypeString, randomBytes(5 << 20, 2)}));

// What stays visible is in the hive contract; here, that no row of a deleted key stays in the file,
// and that LIKE's wildcards in a key's name match nothing else.
// The lists are saved whole after every change and at the end: a value that already holds the
// bytes is left alone (nothing for the write-ahead log, nothing to copy back at close), and the
// write still counts as stored; a missing key still fails it.
TEST_F(SqliteHiveTest, WritingTheBytesAValueHoldsSucceedsAndWritesNothing)
{
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey(kIntern));
    const std::string entry = randomBytes(16362, 5);
    ASSERT_TRUE(hive.setValue(kIntern, "A", kTypeString, entry));
    ASSERT_TRUE(hive.setValue("", "Standard", kTypeString, "root"));
    const auto walSize = std::filesystem::file_size(storeFile() + "-wal");

    EXPECT_TRUE(hive.setValue(kIntern, "A", kTypeString, entry));
    EXPECT_TRUE(hive.setValue("", "Standard", kTypeString, "root"));
    {
        HiveTransaction transaction(hive);
        EXPECT_TRUE(hive.setValue(kIntern, "A", kTypeString, entry));
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(std::filesystem::file_size(storeFile() + "-wal"), walSize);

    EXPECT_FALSE(hive.setValue("Software\\Missing", "A", kTypeString, entry));
    EXPECT_FALSE(hive.queryValue("Software\\Missing", "A"));
    // The same bytes as another type, and other bytes, are written.
    EXPECT_TRUE(hive.setValue(kIntern, "A", kTypeDWord, entry));
    EXPECT_EQ(hive.queryValue(kIntern, "A")->type, kTypeDWord);
    EXPECT_TRUE(hive.setValue(kIntern, "A", kTypeDWord, "new"));
    EXPECT_EQ(hive.queryValue(kIntern, "A")->data, "new");
}

TEST_F(SqliteHiveTest, DeletingAKeyLeavesNoRowBehind)
{
    SqliteHive hive(storeFile());
    const std::string base = "Software\\Quorvel\\Lumarick\\";
    for (const char* section :
         {"ClipEntry1", "ClipEntry1\\Deeper", "ClipEntry1\\Deeper\\Deepest", "ClipEntry1_", "ClipEntry1%"}) {
        ASSERT_TRUE(hive.createKey(base + section)) << section;
        ASSERT_TRUE(hive.setValue(base + section, "v", kTypeString, section)) << section;
    }
    EXPECT_TRUE(hive.deleteKey(base + "ClipEntry1"));

    OtherWriter raw(storeFile());
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM vals WHERE path LIKE '%Deep%'"), "0");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM keys WHERE path LIKE '%Deep%'"), "0");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM vals"), "2") << "only ClipEntry1_ and ClipEntry1% are left";
}

TEST_F(SqliteHiveTest, RollbackKeepsEarlierCommitsAndDropsTheGroup)
{
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey(kIntern));
    ASSERT_TRUE(hive.setValue(kIntern, "A", kTypeString, "committed"));
    {
        HiveTransaction transaction(hive);
        ASSERT_TRUE(transaction.active());
        EXPECT_TRUE(hive.setValue(kIntern, "A", kTypeString, "changed"));
        // 100000 bytes fill about 25 pages of 4096 bytes, so the rollback has to undo far more
        // than one changed page.
        EXPECT_TRUE(hive.setValue(kIntern, "B", kTypeString, std::string(100000, 'b')));
        // New keys belong to the group just as values do, and have to vanish with it.
        EXPECT_TRUE(hive.createKey("Software\\Other"));
        // Leaving the scope without commit rolls back.
    }
    EXPECT_EQ(hive.queryValue(kIntern, "A")->data, "committed");
    EXPECT_FALSE(hive.queryValue(kIntern, "B"));
    EXPECT_FALSE(hive.keyExists("Software\\Other"));
}

TEST_F(SqliteHiveTest, NestedTransactionsJoinTheOuterOne)
{
    // Two rounds: first the outer group is dropped and takes everything along, then it is
    // committed and keeps just what its inner groups committed.
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.createKey(kIntern));
    {
        HiveTransaction outer(hive);
        EXPECT_TRUE(hive.setValue(kIntern, "Outer", kTypeString, "1"));
        {
            HiveTransaction inner(hive);
            ASSERT_TRUE(inner.active());
            EXPECT_TRUE(hive.setValue(kIntern, "Inner", kTypeString, "1"));
            // Success here means that the writes joined the outer group, not that they are final;
            // the outer group still decides.
            EXPECT_TRUE(inner.commit());
        }
        {
            HiveTransaction dropped(hive);
            EXPECT_TRUE(hive.setValue(kIntern, "Dropped", kTypeString, "1"));
            // Rolled back alone: the outer group goes on.
        }
        // Shows that the outer group is still open after the inner rollback. If that rollback had
        // ended it, this write would commit by itself and the check for After below would fail.
        EXPECT_TRUE(hive.setValue(kIntern, "After", kTypeString, "1"));
        // Outer rolled back: the committed inner group goes with it.
    }
    for (const char* name : {"Outer", "Inner", "Dropped", "After"})
        EXPECT_FALSE(hive.queryValue(kIntern, name)) << name;

    {
        HiveTransaction outer(hive);
        {
            HiveTransaction inner(hive);
            EXPECT_TRUE(hive.setValue(kIntern, "Inner", kTypeString, "1"));
            EXPECT_TRUE(inner.commit());
        }
        {
            HiveTransaction dropped(hive);
            EXPECT_TRUE(hive.setValue(kIntern, "Dropped", kTypeString, "1"));
        }
        // Commits Inner, but must not bring back Dropped, whose group was already undone.
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_TRUE(hive.queryValue(kIntern, "Inner"));
    EXPECT_FALSE(hive.queryValue(kIntern, "Dropped"));
}

// A list save stops at the first slot that cannot be stored and keeps the ones before it; the
// failing slot keeps its old value, never part of the new one.
TEST_F(SqliteHiveTest, AFailedWriteInsideATransactionLeavesNoHalfValue)
{
    {
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
        ASSERT_TRUE(hive.setValue(kIntern, "Slot1", kTypeString, "old"));
    }
    {
        OtherWriter raw(storeFile());
        ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON vals WHEN NEW.name = 'Slot1' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    SqliteHive hive(storeFile());
    ASSERT_TRUE(hive.usable());
    {
        HiveTransaction transaction(hive);
        EXPECT_TRUE(hive.setValue(kIntern, "Slot0", kTypeString, std::string(16362, 'n')));
        EXPECT_FALSE(hive.setValue(kIntern, "Slot1", kTypeString, std::string(16362, 'n')));
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(hive.queryValue(kIntern, "Slot0")->data, std::string(16362, 'n'));
    EXPECT_EQ(hive.queryValue(kIntern, "Slot1")->data, "old");
}

TEST_F(SqliteHiveTest, AnAbandonedTransactionTakesNoFurtherWrites)
{
    {
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
    }
    {
        OtherWriter raw(storeFile());
        ASSERT_TRUE(raw.exec("CREATE TRIGGER abandon BEFORE INSERT ON vals WHEN NEW.name = 'Bad' "
                             "BEGIN SELECT RAISE(ROLLBACK, 'abandoned'); END"));
    }
    SqliteHive hive(storeFile());
    {
        HiveTransaction transaction(hive);
        EXPECT_TRUE(hive.setValue(kIntern, "First", kTypeString, "1"));
        EXPECT_FALSE(hive.setValue(kIntern, "Bad", kTypeString, "1"));
        // Without the transaction these would land one by one; they must not.
        EXPECT_FALSE(hive.setValue(kIntern, "Later", kTypeString, "1"));
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_FALSE(hive.queryValue(kIntern, "First"));
    EXPECT_FALSE(hive.queryValue(kIntern, "Later"));
    // The hive is usable again afterwards.
    EXPECT_TRUE(hive.setValue(kIntern, "Later", kTypeString, "1"));
}

TEST_F(SqliteHiveTest, AFileThatIsNotADatabaseIsNeverTouched)
{
    std::filesystem::create_directories(dir.file("config/Quorvel"));
    for (const std::string& content : {randomBytes(4096, 3), std::string("plain text settings\n"),
                                       std::string("SQLite format 3") + '\0' + randomBytes(8192, 4)}) {
        writeWholeFile(storeFile(), content);
        {
            SqliteHive hive(storeFile());
            EXPECT_FALSE(hive.usable());
            EXPECT_EQ(hive.openFailure(), OpenFailure::NotADatabase);
            EXPECT_FALSE(hive.keyExists(""));
            EXPECT_FALSE(hive.createKey(kIntern));
            EXPECT_FALSE(hive.keyExists(kIntern));
            EXPECT_FALSE(hive.setValue(kIntern, "A", kTypeString, "1"));
            EXPECT_FALSE(hive.queryValue(kIntern, "A"));
            EXPECT_FALSE(hive.deleteKey(kIntern));
            EXPECT_FALSE(hive.beginTransaction());
            EXPECT_FALSE(hive.commitTransaction());
            hive.rollbackTransaction();
        }
        EXPECT_TRUE(readWholeFile(storeFile()) == content);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("config/Quorvel")))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Lumarick.sqlite3"});
    }
}

TEST_F(SqliteHiveTest, ADatabaseOfAnotherProgramIsNeverTouched)
{
    std::filesystem::create_directories(dir.file("config/Quorvel"));
    {
        OtherWriter raw(storeFile());
        ASSERT_TRUE(raw.exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) "
                             "VALUES('mine')"));
    }
    const std::string before = readWholeFile(storeFile());
    {
        SqliteHive hive(storeFile());
        EXPECT_FALSE(hive.usable());
        EXPECT_EQ(hive.openFailure(), OpenFailure::ForeignDatabase);
        EXPECT_FALSE(hive.createKey(kIntern));
    }
    EXPECT_TRUE(readWholeFile(storeFile()) == before);
}

TEST_F(SqliteHiveTest, AnEmptyExistingFileBecomesTheStore)
{
    std::filesystem::create_directories(dir.file("config/Quorvel"));
    writeWholeFile(storeFile(), "");
    SqliteHive hive(storeFile());
    EXPECT_TRUE(hive.usable());
    EXPECT_TRUE(hive.createKey(kIntern));
}

TEST_F(SqliteHiveTest, AReadOnlyStoreReadsButRefusesWrites)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    {
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
        ASSERT_TRUE(hive.setValue(kIntern, "A", kTypeString, "kept"));
    }
    ASSERT_EQ(::chmod(storeFile().c_str(), 0400), 0);
    const std::string before = readWholeFile(storeFile());
    {
        SqliteHive hive(storeFile());
        std::optional<RawValue> value = hive.queryValue(kIntern, "A");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->data, "kept");
        EXPECT_FALSE(hive.setValue(kIntern, "A", kTypeString, "changed"));
        EXPECT_FALSE(hive.createKey("Software\\New"));
        EXPECT_EQ(hive.queryValue(kIntern, "A")->data, "kept");
    }
    EXPECT_TRUE(readWholeFile(storeFile()) == before);
}

TEST_F(SqliteHiveTest, AFolderThatCannotBeWrittenGivesAnUnusableStore)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    std::filesystem::create_directories(dir.file("config/Quorvel"));
    // 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(::chmod(dir.file("config/Quorvel").c_str(), 0500), 0);
    SqliteHive hive(storeFile());
    EXPECT_FALSE(hive.usable());
    EXPECT_EQ(hive.openFailure(), OpenFailure::Unreadable);
    EXPECT_FALSE(hive.createKey(kIntern));
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

// What stands where the store's folder should be decides nothing but the reason; the store is
// unusable either way, and a store that opens has no reason.
TEST_F(SqliteHiveTest, AFileInPlaceOfTheFolderIsUnreadableAndAStoreThatOpensHasNoFailure)
{
    std::filesystem::create_directories(dir.file("config"));
    writeWholeFile(dir.file("config/Quorvel"), "not a folder");
    {
        SqliteHive hive(storeFile());
        EXPECT_FALSE(hive.usable());
        EXPECT_EQ(hive.openFailure(), OpenFailure::Unreadable);
        EXPECT_EQ(hive.location(), storeFile());
        EXPECT_FALSE(hive.reopen());
        EXPECT_EQ(hive.openFailure(), OpenFailure::Unreadable);
        std::filesystem::remove(dir.file("config/Quorvel"));
        EXPECT_TRUE(hive.reopen());
        EXPECT_EQ(hive.openFailure(), OpenFailure::None);
    }
    writeWholeFile(storeFile(), "this is not a database");
    SqliteHive hive(storeFile());
    EXPECT_EQ(hive.openFailure(), OpenFailure::NotADatabase);
}

TEST_F(SqliteHiveTest, ALooseStoreIsMadePrivateWithItsJournals)
{
    {
        SqliteHive hive(storeFile());
        ASSERT_TRUE(hive.createKey(kIntern));
        ASSERT_TRUE(hive.setValue(kIntern, "A", kTypeString, "kept"));
    }
    // Another connection keeps the write-ahead log and its index beside the file, as a restored
    // backup or a crash leaves them.
    OtherWriter other(storeFile());
    ASSERT_EQ(other.scalar("SELECT count(*) FROM vals"), "1");
    const std::string folder = dir.file("config/Quorvel");
    ASSERT_TRUE(std::filesystem::exists(storeFile() + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(storeFile() + "-shm"));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        ASSERT_EQ(::chmod((storeFile() + suffix).c_str(), 0644), 0);

    SqliteHive hive(storeFile());
    EXPECT_TRUE(hive.usable());
    EXPECT_EQ(hive.queryValue(kIntern, "A")->data, "kept");
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(storeFile() + suffix), 0600u) << suffix;
}

TEST_F(SqliteHiveTest, SymlinksInThePlaceOfTheStoreAreNotFollowed)
{
    // A store of ours elsewhere, which a symlink must not lead to.
    const std::string elsewhere = dir.file("elsewhere/Lumarick.sqlite3");
    {
        SqliteHive hive(elsewhere);
        ASSERT_TRUE(hive.createKey(kIntern));
    }
    const std::string before = readWholeFile(elsewhere);
    const std::string folder = dir.file("config/Quorvel");
    struct Case {
        const char* name;
        const char* link; // below the store's folder, or "" for the folder itself
        std::string target;
    } cases[] = {
        {"the store file", "Lumarick.sqlite3", elsewhere},
        {"the store folder", "", dir.file("elsewhere")},
        {"the write-ahead log", "Lumarick.sqlite3-wal", elsewhere + "-wal"},
        {"the shared-memory index", "Lumarick.sqlite3-shm", elsewhere + "-shm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        if (*c.link) {
            std::filesystem::create_directories(folder);
            std::filesystem::create_symlink(c.target, folder + "/" + c.link);
        } else {
            std::filesystem::create_directories(dir.file("config"));
            std::filesystem::create_directory_symlink(c.target, folder);
        }
        SqliteHive hive(storeFile());
        EXPECT_FALSE(hive.usable());
        EXPECT_EQ(hive.openFailure(), OpenFailure::Refused);
        EXPECT_FALSE(hive.createKey("Software\\New"));
        EXPECT_TRUE(readWholeFile(elsewhere) == before);
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "-shm"));
    }

    // Symlinks above the store's folder are the user's own arrangement (a configuration folder kept
    // elsewhere) and are followed.
    std::filesystem::remove_all(dir.file("config"));
    std::filesystem::create_directories(dir.file("real-config"));
    std::filesystem::create_directory_symlink(dir.file("real-config"), dir.file("config"));
    SqliteHive hive(storeFile());
    EXPECT_TRUE(hive.usable());
    EXPECT_EQ(hive.openFailure(), OpenFailure::None);
    EXPECT_TRUE(hive.createKey(kIntern));
    EXPECT_TRUE(std::filesystem::exists(dir.file("real-config/Quorvel/Lumarick.sqlite3")));
}

TEST_F(SqliteHiveTest, AStoreOfAnotherUserIsRefusedUntilItIsOurs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the store's files to a second user";
    constexpr uid_t kOther = 65534; // nobody
    constexpr gid_t kUsers = 100;   // a group of many accounts
    constexpr gid_t kSameAsOwner = static_cast<gid_t>(-1);
    const std::string folder = dir.file("config/Quorvel");
    ASSERT_TRUE(SqliteHive(dir.file("ours/Lumarick.sqlite3")).usable());
    struct Case {
        const char* name;
        std::string changed; // what another user owns or may write
        uid_t owner;
        mode_t mode;
        bool journal;     // whether a write-ahead log is left beside the store
        mode_t modeAfter; // once given back (ours, closed to others) and opened again
        gid_t group = kSameAsOwner;
    } cases[] = {
        // A shared or world-writable configuration folder: the other user made our folder first.
        {"the folder", folder, kOther, 0777, false, 0700},
        // ... or planted an empty, world-writable store that they would read back.
        {"the file", storeFile(), kOther, 0777, false, 0600},
        {"the write-ahead log", storeFile() + "-wal", kOther, 0777, true, 0600},
        {"the shared-memory index", storeFile() + "-shm", kOther, 0777, true, 0600},
        // ... or may rename our folder and put one of theirs in its place after it was checked. The
        // folders above are not ours to change: they stay as they are.
        {"a parent folder others may write", dir.file("config"), 0, 0777, false, 0755},
        {"a parent folder its group may write", dir.file("config"), 0, 0775, false, 0755, kUsers},
        {"a parent folder of another user", dir.file("config"), kOther, 0755, false, 0755},
        {"a folder higher up that others may write", dir.path().string(), 0, 0777, false, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::unique_ptr<OtherWriter> other;
        if (c.journal) {
            {
                SqliteHive hive(storeFile());
                ASSERT_TRUE(hive.createKey(kIntern));
            }
            other = std::make_unique<OtherWriter>(storeFile());
            ASSERT_EQ(other->scalar("SELECT count(*) FROM keys"), "4");
        } else {
            writeWholeFile(storeFile(), "");
        }
        ASSERT_EQ(::chmod(c.changed.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(c.changed.c_str(), c.owner, c.group == kSameAsOwner ? c.owner : c.group), 0);
        const std::string before = readWholeFile(storeFile());

        SqliteHive hive(storeFile());
        EXPECT_FALSE(hive.usable());
        EXPECT_EQ(hive.openFailure(), OpenFailure::Refused);
        EXPECT_FALSE(hive.createKey("Software\\New"));
        EXPECT_TRUE(readWholeFile(storeFile()) == before);
        EXPECT_EQ(modeOf(c.changed), c.mode) << "what is not ours alone was changed";
        if (!c.journal) {
            EXPECT_FALSE(std::filesystem::exists(storeFile() + "-wal"));
        }

        // Given back and closed to others (the user took it over), the next attempt opens it.
        ASSERT_EQ(::chown(c.changed.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(c.changed.c_str(), c.mode & ~022), 0);
        EXPECT_TRUE(hive.reopen());
        EXPECT_EQ(hive.openFailure(), OpenFailure::None);
        EXPECT_TRUE(hive.createKey("Software\\New"));
        EXPECT_EQ(modeOf(c.changed), c.modeAfter);
    }

    // Others may write a folder above, but its sticky bit keeps them from renaming what is ours.
    ASSERT_EQ(::chmod(dir.file("config").c_str(), 01777), 0);
    EXPECT_TRUE(SqliteHive(storeFile()).usable());
    // Only the user is in the group that may write it: the private group named after root here.
    ASSERT_EQ(::chown(dir.file("config").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(dir.file("config").c_str(), 0775), 0);
    EXPECT_TRUE(SqliteHive(storeFile()).usable());
}

// Swaps the store's folder for another one at the moment SQLite opens a file whose path ends with
// `trigger`: after the hive checked the folder and before SQLite holds the file, the moment that a
// user who may rename the folders above the store would pick. It goes through SQLite's own way of
// putting another open() in place, so the race is won every time.
class SwapFolderAtOpen {
public:
    using OpenCall = int (*)(const char*, int, int);

    SwapFolderAtOpen(std::string folder, std::string planted, std::string trigger)
    {
        folder_ = std::move(folder);
        planted_ = std::move(planted);
        trigger_ = std::move(trigger);
        swapped_ = false;
        vfs_ = sqlite3_vfs_find(nullptr);
        previous_ = reinterpret_cast<OpenCall>(vfs_->xGetSystemCall(vfs_, "open"));
        vfs_->xSetSystemCall(vfs_, "open", reinterpret_cast<sqlite3_syscall_ptr>(&SwapFolderAtOpen::open));
    }
    ~SwapFolderAtOpen()
    {
        vfs_->xSetSystemCall(vfs_, "open", reinterpret_cast<sqlite3_syscall_ptr>(previous_));
    }
    SwapFolderAtOpen(const SwapFolderAtOpen&) = delete;
    SwapFolderAtOpen& operator=(const SwapFolderAtOpen&) = delete;

    static bool swapped() { return swapped_; }

private:
    static int open(const char* path, int flags, int mode)
    {
        const std::string_view name(path);
        if (!swapped_ && name.size() >= trigger_.size() &&
            name.substr(name.size() - trigger_.size()) == trigger_) {
            swapped_ = ::rename(folder_.c_str(), (folder_ + ".checked").c_str()) == 0 &&
                       ::rename(planted_.c_str(), folder_.c_str()) == 0;
        }
        return previous_(path, flags, mode);
    }

    static inline sqlite3_vfs* vfs_ = nullptr;
    static inline OpenCall previous_ = nullptr;
    static inline std::string folder_;
    static inline std::string planted_;
    static inline std::string trigger_;
    static inline bool swapped_ = false;
};

TEST_F(SqliteHiveTest, AFolderSwappedBetweenTheCheckAndTheOpeningIsNotUsed)
{
    const std::string folder = dir.file("config/Quorvel");
    const std::string planted = dir.file("config/planted");
    struct Case {
        const char* name;
        const char* trigger; // the file at whose opening the folder is swapped
    } cases[] = {
        {"the store file", "/Quorvel/Lumarick.sqlite3"},
        {"the write-ahead log", "/Quorvel/Lumarick.sqlite3-wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("config"));
        for (const auto& [file, text] :
             {std::pair(storeFile(), "checked"), std::pair(planted + "/Lumarick.sqlite3", "planted")}) {
            SqliteHive hive(file);
            ASSERT_TRUE(hive.createKey(kIntern));
            ASSERT_TRUE(hive.setValue(kIntern, "Owner", kTypeString, text));
        }
        const std::string plantedBefore = readWholeFile(planted + "/Lumarick.sqlite3");
        const std::string checkedBefore = readWholeFile(storeFile());

        std::unique_ptr<SqliteHive> hive;
        {
            SwapFolderAtOpen swap(folder, planted, c.trigger);
            hive = std::make_unique<SqliteHive>(storeFile());
            ASSERT_TRUE(SwapFolderAtOpen::swapped());
        }
        // The folder now at the store's path is the planted one: nothing of the run may go there, and
        // the store that was checked is not taken for it either.
        EXPECT_FALSE(hive->usable());
        EXPECT_EQ(hive->openFailure(), OpenFailure::Refused);
        EXPECT_FALSE(hive->queryValue(kIntern, "Owner"));
        EXPECT_FALSE(hive->setValue(kIntern, "Owner", kTypeString, "written"));
        hive.reset();
        EXPECT_TRUE(readWholeFile(folder + "/Lumarick.sqlite3") == plantedBefore);
        EXPECT_FALSE(std::filesystem::exists(folder + "/Lumarick.sqlite3-wal"));
        EXPECT_FALSE(std::filesystem::exists(folder + "/Lumarick.sqlite3-shm"));
        EXPECT_TRUE(readWholeFile(folder + ".checked/Lumarick.sqlite3") == checkedBefore);
    }
}

TEST_F(SqliteHiveTest, AnotherConnectionSeesEachCommitAtOnce)
{
    SqliteHive first(storeFile());
    SqliteHive second(storeFile());
    ASSERT_TRUE(first.usable());
    ASSERT_TRUE(second.usable());
    ASSERT_TRUE(first.createKey(kIntern));
    EXPECT_TRUE(second.keyExists(kIntern));
    // Writes go both ways, so each hive is reader and writer in turn. A hive that kept a read
    // transaction open between calls would go on seeing its old snapshot and miss the new number.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first.setValue(kIntern, "Left", kTypeString, std::to_string(i)));
        EXPECT_EQ(second.queryValue(kIntern, "Left")->data, std::to_string(i));
        ASSERT_TRUE(second.setValue(kIntern, "Top", kTypeString, std::to_string(i)));
        EXPECT_EQ(first.queryValue(kIntern, "Top")->data, std::to_string(i));
    }
}
