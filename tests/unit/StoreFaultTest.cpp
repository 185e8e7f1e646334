// The store under a failing disk, call by call: for every I/O call that a list save, a single setting
// write, the journal trim and an opening with a log to recover make, that call fails (an I/O error, a
// full disk, another program's lock), once or for a while. The program goes on, the store stays
// sound with each list as a save left it, the user hears of it as always and only once, and once the
// disk is back the next try stores what the lists hold.
#include "TempDir.h"
#include "unit/FaultVfs.h"
#include "unit/StoreProgram.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumarick::test {
namespace {

constexpr const char* kStoreName = "Lumarick.sqlite3";
// Entries long enough that a list outgrows SQLite's page cache in the store and a save writes to
// the log before its commit, as a full list of long entries does.
constexpr int kEntryChars = 12000;

QStringList listOf(const char* tag, int count)
{
    QStringList list;
    for (int n = 0; n < count; ++n)
        list << QStringLiteral("%1 %2 ")
                    .arg(QLatin1String(tag))
                    .arg(n)
                    .leftJustified(kEntryChars, QLatin1Char('a' + n % 26));
    return list;
}

// The slots as a save of `after` over `before` leaves them: whole, or stopped at a slot, with the
// slots before it written and the rest as they were.
bool isSaveOf(const QStringList& stored, const QStringList& before, const QStringList& after)
{
    qsizetype written = 0;
    while (written < stored.size() && stored[written] == after.value(written))
        ++written;
    for (qsizetype n = written; n < stored.size(); ++n)
        if (stored[n] != before.value(n))
            return false;
    return true;
}

// Lists compared by their entries' first characters, which tell them apart, so a failure stays short.
std::string shortly(const QStringList& list)
{
    std::string text;
    for (const QString& entry : list)
        text += entry.left(8).trimmed().toStdString() + '|';
    return text;
}
#define EXPECT_LIST(actual, expected)                                                                        \
    EXPECT_EQ(shortly(actual), shortly(expected)) << ((actual) == (expected))

struct Fault {
    int call;
    FaultVfs::Call kind;
    int code;
    bool lasting;
};

std::string describe(const Fault& fault)
{
    return "call " + std::to_string(fault.call) + " (" + nameOf(fault.kind) + ") fails with " +
           sqlite3_errstr(fault.code) + " (" + std::to_string(fault.code) + ")" +
           (fault.lasting ? ", and its kind after it until healed" : ", once");
}

// Every fault of every call that a clean run made: each once, and a failing disk's faults (not a
// lock, which stands for another program) also for a while.
std::vector<Fault> faultsOf(const std::vector<FaultVfs::Call>& calls)
{
    std::vector<Fault> faults;
    for (std::size_t i = 0; i < calls.size(); ++i)
        for (int code : faultsFor(calls[i]))
            for (bool lasting : {false, true})
                if (!lasting || calls[i] != FaultVfs::Call::Lock)
                    faults.push_back({static_cast<int>(i) + 1, calls[i], code, lasting});
    return faults;
}

class StoreFaultTest : public ::testing::Test {
protected:
    // Runs the scenario once cleanly to count its calls, then once for every fault of those calls.
    // The scenario is given the fault to arm after its setup (none for the clean run).
    void forEveryFault(const std::function<void(const Fault*)>& scenario)
    {
        scenario(nullptr);
        const std::vector<FaultVfs::Call> calls = vfs.calls();
        ASSERT_FALSE(calls.empty());
        int struck = 0;
        for (const Fault& fault : faultsOf(calls)) {
            SCOPED_TRACE(describe(fault));
            scenario(&fault);
            struck += vfs.struck() ? 1 : 0;
            if (!vfs.struck())
                ADD_FAILURE() << "not struck; calls " << vfs.calls().size() << " of " << calls.size();
            if (HasFailure())
                return;
        }
        // The calls are the same in every run, so each fault met its call.
        EXPECT_EQ(struck, static_cast<int>(faultsOf(calls).size()));
    }
    void arm(const Fault* fault)
    {
        vfs.restart();
        if (fault)
            vfs.failAt(fault->call, fault->code, fault->lasting);
    }

    FaultVfs vfs;
};

TEST_F(StoreFaultTest, AListSaveKeepsTheStoreSoundTellsOnceAndLandsOnceTheDiskIsBack)
{
    const QStringList before = listOf("old", 25);
    QStringList after = before;
    after.prepend(QStringLiteral("new copy"));
    after.removeLast();
    forEveryFault([&](const Fault* fault) {
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        StoreProgram program(file);
        for (const QString& text : before)
            program.clip.addEntry(text, program.clip.rows());
        ASSERT_TRUE(program.storage.saveClipList());
        // A copy: the new entry on top, the oldest one gone.
        program.clip.addEntry(after[0], 0);
        program.clip.deleteEntry(program.clip.rows() - 1);

        arm(fault);
        const bool saved = program.storage.saveClipList();
        // The timer's retries while a lasting fault stays.
        for (int tick = 0; fault && fault->lasting && tick < 3; ++tick)
            program.storage.retryPendingSaves();
        vfs.heal();
        for (int tick = 0; tick < 3 && program.storage.savesPending(); ++tick)
            program.storage.retryPendingSaves();
        EXPECT_FALSE(program.storage.savesPending());

        const bool lock = fault && fault->code == SQLITE_BUSY;
        EXPECT_LE(program.shown.size(), saved || lock ? 0 : 1)
            << program.shown.join(QLatin1Char('|')).toStdString();
        for (const QString& title : program.shown)
            EXPECT_EQ(title, QStringLiteral("Clip-List Overload"));
        EXPECT_LIST(StoreProgram::rowsOf(program.clip), after) << "the list in memory is kept";

        StoreImage image(file);
        EXPECT_EQ(image.integrity(), "ok");
        const QStringList stored = image.slots("ClipEntry");
        EXPECT_TRUE(isSaveOf(stored, before, after)) << shortly(stored);
        if (saved) {
            EXPECT_LIST(stored, after);
        }
        // The next save, with the disk back, stores the list whole.
        if (stored != after) {
            EXPECT_TRUE(program.storage.saveClipList());
        }
        EXPECT_LIST(image.slots("ClipEntry"), after);
        EXPECT_LE(program.shown.size(), 1);
    });
}

TEST_F(StoreFaultTest, ASingleSettingWriteLandsWholeOrNotAndLandsOnceTheDiskIsBack)
{
    forEveryFault([&](const Fault* fault) {
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        StoreProgram program(file);
        ASSERT_TRUE(program.settings.writeSetting(QStringLiteral("Intern"), QStringLiteral("Top"),
                                                  QStringLiteral("100")));

        arm(fault);
        const bool written = program.settings.writeSetting(QStringLiteral("Intern"), QStringLiteral("Top"),
                                                           QStringLiteral("200"));
        for (int tick = 0; fault && fault->lasting && tick < 3; ++tick)
            program.store.retryPendingWrites();
        vfs.heal();
        if (written) {
            EXPECT_EQ(
                program.settings.readSetting(QStringLiteral("Intern"), QStringLiteral("Top"), QString()),
                QStringLiteral("200"));
        }
        for (int tick = 0; tick < 3 && program.store.writesPending(); ++tick)
            program.store.retryPendingWrites();
        EXPECT_FALSE(program.store.writesPending());
        EXPECT_TRUE(program.shown.isEmpty());

        StoreImage image(file);
        EXPECT_EQ(image.integrity(), "ok");
        const std::string stored = image.setting("Intern", "Top");
        if (written) {
            EXPECT_EQ(stored, "200");
        } else {
            EXPECT_TRUE(stored == "100" || stored == "200") << stored;
        }
        if (stored != "200") {
            EXPECT_TRUE(program.settings.writeSetting(QStringLiteral("Intern"), QStringLiteral("Top"),
                                                      QStringLiteral("200")));
        }
        EXPECT_EQ(image.setting("Intern", "Top"), "200");
    });
}

long long sizeOf(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

TEST_F(StoreFaultTest, TheJournalTrimLosesNothingAndTrimsOnceTheDiskIsBack)
{
    forEveryFault([&](const Fault* fault) {
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        StoreProgram program(file);
        // Three copies into a full list: the log outgrows the store.
        for (const QString& text : listOf("old", 25))
            program.clip.addEntry(text, program.clip.rows());
        for (const char* copy : {"copy 1", "copy 2", "copy 3"}) {
            program.clip.addEntry(QLatin1String(copy), 0);
            program.clip.deleteEntry(program.clip.rows() - 1);
            ASSERT_TRUE(program.storage.saveClipList());
        }
        ASSERT_GT(sizeOf(file + "-wal"), sizeOf(file));
        const QStringList kept = StoreProgram::rowsOf(program.clip);

        arm(fault);
        program.hive.trimJournal();
        for (int tick = 0; fault && fault->lasting && tick < 3; ++tick)
            program.hive.trimJournal();
        vfs.heal();

        StoreImage image(file);
        EXPECT_EQ(image.integrity(), "ok");
        EXPECT_LIST(image.slots("ClipEntry"), kept);
        EXPECT_TRUE(program.hive.trimJournal());
        EXPECT_LE(sizeOf(file + "-wal"), sizeOf(file));
        EXPECT_LIST(image.slots("ClipEntry"), kept);
        program.clip.addEntry(QStringLiteral("copy 4"), 0);
        program.clip.deleteEntry(program.clip.rows() - 1);
        EXPECT_TRUE(program.storage.saveClipList());
        EXPECT_LIST(image.slots("ClipEntry"), StoreProgram::rowsOf(program.clip));
        EXPECT_TRUE(program.shown.isEmpty());
    });
}

TEST_F(StoreFaultTest, AnOpeningWithALogToRecoverLosesNothingOnceTheDiskIsBack)
{
    // A store as a killed program leaves it: its last saves only in the log beside it.
    TempDir source;
    const std::string crashed = source.file(kStoreName);
    const QStringList clip = listOf("clip", 25);
    const QStringList pad = listOf("pad", 5);
    {
        StoreProgram program(crashed);
        for (const QString& text : clip)
            program.clip.addEntry(text, program.clip.rows());
        for (const QString& text : pad)
            program.pad.addEntry(text, program.pad.rows());
        ASSERT_TRUE(program.storage.saveClipList());
        ASSERT_TRUE(program.storage.savePadList());
        ASSERT_GT(sizeOf(crashed + "-wal"), 0);
        std::filesystem::copy_file(crashed, source.file("image"));
        std::filesystem::copy_file(crashed + "-wal", source.file("image-wal"));
    }

    forEveryFault([&](const Fault* fault) {
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        std::filesystem::copy_file(source.file("image"), file);
        std::filesystem::copy_file(source.file("image-wal"), file + "-wal");

        arm(fault);
        StoreProgram program(file);
        program.storage.loadLists();
        for (int tick = 0; fault && fault->lasting && tick < 3; ++tick)
            program.storage.retryPendingSaves();
        vfs.heal();
        // The store could not be opened (the store-unusable state) or its lists not be read: a
        // retry opens it and takes its lists in.
        const bool openedLater = !program.hive.usable();
        if (openedLater) {
            EXPECT_NE(program.hive.openFailure(), store::OpenFailure::None);
            EXPECT_TRUE(program.storage.storeUnread());
        }
        if (program.storage.storeUnread())
            program.storage.retryPendingSaves();
        ASSERT_TRUE(program.hive.usable());
        EXPECT_FALSE(program.storage.storeUnread());
        EXPECT_LIST(StoreProgram::rowsOf(program.clip), clip) << openedLater;
        EXPECT_LIST(StoreProgram::rowsOf(program.pad), pad);
        EXPECT_TRUE(program.shown.isEmpty());

        StoreImage image(file);
        EXPECT_EQ(image.integrity(), "ok");
        EXPECT_LIST(image.slots("ClipEntry"), clip);
        program.clip.addEntry(QStringLiteral("next copy"), 0);
        program.clip.deleteEntry(program.clip.rows() - 1);
        EXPECT_TRUE(program.storage.saveClipList());
        EXPECT_LIST(image.slots("ClipEntry"), StoreProgram::rowsOf(program.clip));
    });
}

} // namespace
} // namespace lumarick::test
