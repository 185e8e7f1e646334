// Power cuts during a day's saves: a copy, a burst of copies that fills the log, new maxima, the
// journal trim and a copy after it. At every sync of that sequence, and between its steps, the power
// goes and the writes since each file's last sync are lost, in part or torn. The store then opens
// sound with its lists as a save left them: the last one synced or a later one, never a torn one.
#include "TempDir.h"
#include "unit/CrashVfs.h"
#include "unit/StoreProgram.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace lumarick::test {
namespace {

constexpr const char* kStoreName = "Lumarick.sqlite3";
constexpr int kEntryChars = 16000;

QString entry(int n)
{
    return QStringLiteral("copy %1 ").arg(n).leftJustified(kEntryChars, QLatin1Char('a' + n % 26));
}

void copy(StoreProgram& program, int n)
{
    program.clip.addEntry(entry(n), 0);
    while (program.clip.rows() > program.storage.maximum(store::keys::clipListMaximum) + 1)
        program.clip.deleteEntry(program.clip.rows() - 1);
    program.storage.saveClipList();
}

// The steps of the sequence, each what the program does at one moment.
std::vector<std::function<void(StoreProgram&)>> steps()
{
    std::vector<std::function<void(StoreProgram&)>> all;
    all.push_back([](StoreProgram& program) {
        program.pad.addEntry(QStringLiteral("a Pad text"), 0);
        program.storage.savePadList();
    });
    all.push_back([](StoreProgram& program) { copy(program, 0); });
    // A burst of full-list saves: the log reaches SQLite's checkpoint on the way.
    for (int n = 1; n <= 30; ++n)
        all.push_back([n](StoreProgram& program) { copy(program, n); });
    all.push_back([](StoreProgram& program) {
        program.settings.writeSetting(store::keys::clipListMaximum, QStringLiteral("9"));
        program.storage.applyNewMaxima();
    });
    all.push_back([](StoreProgram& program) { copy(program, 31); });
    all.push_back([](StoreProgram& program) { program.hive.trimJournal(); });
    all.push_back([](StoreProgram& program) { copy(program, 32); });
    all.push_back([](StoreProgram& program) {
        program.settings.writeSetting(store::keys::clipListMaximum, QStringLiteral("24"));
        program.storage.applyNewMaxima();
        copy(program, 33);
    });
    return all;
}

std::string shortly(const QStringList& list)
{
    std::string text;
    for (const QString& entry : list)
        text += entry.left(8).trimmed().toStdString() + '|';
    return text;
}

// What the store holds of the lists, as another program reads it.
QStringList listsIn(const std::string& file)
{
    StoreImage image(file);
    return image.slots("ClipEntry") + image.slots("PermEntry", 2) +
           QStringList{QString::fromStdString(image.setting("Intern", "ClipEntriesMax"))};
}

class PowerLossTest : public ::testing::Test {
protected:
    // The clean run: the lists as the opening and each commit after it left them, the syncs done by
    // then, and the commits each step ended with.
    void runClean()
    {
        vfs.reset();
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        StoreProgram program(file);
        opened = vfs.syncs();
        const auto record = [&] {
            states.push_back(listsIn(file));
            syncsAt.push_back(vfs.syncs());
        };
        record();
        stateAfterStep.push_back(0);
        program.hive.setJournalNotice(record);
        for (const auto& step : steps()) {
            step(program);
            stateAfterStep.push_back(states.size() - 1);
        }
        program.hive.setJournalNotice({});
        syncs = vfs.syncs();
    }

    // The first state recorded when (or after) the n-th sync was done.
    std::size_t stateOfSync(int n) const
    {
        std::size_t state = 0;
        while (state + 1 < syncsAt.size() && syncsAt[state] < n)
            ++state;
        return state;
    }

    // Cuts the power before the n-th sync (atSync > 0) or after a step, loses the unsynced writes as
    // `loss` says and checks the store. The lists may be those of any commit from the one before
    // the last sync that completed up to the one the cut fell into.
    void cutAndCheck(int atSync, std::size_t afterStep, CrashVfs::Loss loss)
    {
        vfs.reset();
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        std::size_t last = stateAfterStep[afterStep];
        {
            StoreProgram program(file);
            vfs.cutAtSync(atSync);
            std::size_t done = 0;
            for (const auto& step : steps()) {
                if (vfs.down() || (atSync == 0 && done == afterStep))
                    break;
                step(program);
                ++done;
            }
            if (atSync > 0) {
                ASSERT_TRUE(vfs.down()) << "the clean run had that sync";
                last = std::min(stateOfSync(atSync), states.size() - 1);
            }
            vfs.cutNow();
        }
        vfs.loseUnsynced(loss);
        const int lastSynced = atSync > 0 ? atSync - 1 : syncsAt[last];
        const std::size_t first = lastSynced > opened ? stateOfSync(lastSynced) - 1 : 0;

        StoreImage image(file);
        ASSERT_EQ(image.integrity(), "ok");
        const QStringList stored = listsIn(file);
        std::size_t found = first;
        while (found <= last && stored != states[found])
            ++found;
        EXPECT_LE(found, last) << "lists of no commit from " << first << " to " << last << ": "
                               << shortly(stored);
        if (loss == CrashVfs::Loss::All)
            mostLost = std::max(mostLost, last - std::min(found, last));
    }

    std::vector<QStringList> states;
    std::vector<int> syncsAt;
    std::vector<std::size_t> stateAfterStep;
    int opened = 0;
    int syncs = 0;
    std::size_t mostLost = 0; // commits lost at a cut that lost every unsynced write
    CrashVfs vfs;
};

TEST_F(PowerLossTest, AtEverySyncAndBetweenSavesTheStoreKeepsAListItHadCommitted)
{
    runClean();
    ASSERT_GT(syncs, opened) << "the sequence syncs the store";
    for (CrashVfs::Loss loss : {CrashVfs::Loss::All, CrashVfs::Loss::Some, CrashVfs::Loss::TornLast}) {
        SCOPED_TRACE(nameOf(loss));
        for (int n = opened + 1; n <= syncs && !HasFailure(); ++n) {
            SCOPED_TRACE("cut at sync " + std::to_string(n));
            cutAndCheck(n, 0, loss);
        }
        for (std::size_t step = 1; step < stateAfterStep.size() && !HasFailure(); ++step) {
            SCOPED_TRACE("cut after step " + std::to_string(step));
            cutAndCheck(0, step, loss);
        }
    }
    RecordProperty("syncs", syncs);
    RecordProperty("commits", static_cast<int>(states.size() - 1));
    RecordProperty("most commits lost", static_cast<int>(mostLost));
}

// Copies seconds apart never let the writes be quiet, and a log shorter than SQLite's own limit is
// not copied back: without a sync of their own they would be as durable as the kernel's writeback
// made them. Each copy is durable at most half a minute after the first one not yet synced; once the
// writes are quiet (the journal trim), at once.
TEST_F(PowerLossTest, CopiesSecondsApartAreDurableWithinHalfAMinuteAndAtOnceWhenQuiet)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        int copies;     // one every 5 s, under the 10 s after which the trim would run
        bool trimAfter; // the trim, as its timer runs it once the writes are quiet
        int durableTop; // the newest copy the store holds after a cut losing every unsynced write
    } cases[] = {
        // The copy 30 s after the first unsynced one syncs the log with it: copies 0 to 6 are kept.
        {"eight copies 5 s apart", 8, false, 6},
        {"the same, then the writes quiet", 8, true, 7},
        {"one copy, then quiet", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vfs.reset();
        TempDir dir;
        const std::string file = dir.file(kStoreName);
        {
            StoreProgram program(file);
            auto now = std::chrono::steady_clock::now();
            program.hive.setTimeSource([&now] { return now; });
            for (int n = 0; n < c.copies; ++n) {
                now += 5s;
                copy(program, n);
            }
            if (c.trimAfter) {
                ASSERT_TRUE(program.hive.trimJournal());
            }
            vfs.cutNow();
        }
        vfs.loseUnsynced(CrashVfs::Loss::All);
        StoreImage image(file);
        ASSERT_EQ(image.integrity(), "ok");
        const QStringList clip = image.slots("ClipEntry");
        ASSERT_FALSE(clip.isEmpty()) << "nothing of the copies was kept";
        EXPECT_TRUE(clip.front().startsWith(QStringLiteral("copy %1 ").arg(c.durableTop)))
            << "the newest entry kept: " << clip.front().left(8).toStdString();
    }
}

} // namespace
} // namespace lumarick::test
