// SQLite's allocator fails, allocation by allocation, during a list save, a single setting write and
// an opening with a log to recover: the program goes on, the store stays sound, and the next try
// with memory back stores what the lists hold. SQLite takes a new allocator only while it is shut
// down, so the cases run in a child process of their own and leave the other tests' SQLite alone.
#include "TempDir.h"
#include "unit/StoreProgram.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace lumarick::test {
namespace {

// SQLite's own allocator with a count in front: the n-th allocation from the arming fails.
struct FailingAllocator {
    static inline sqlite3_mem_methods real{};
    static inline long long count = 0;
    static inline long long failAt = 0;

    static void* allocate(int size) { return fails() ? nullptr : real.xMalloc(size); }
    static void* reallocate(void* old, int size) { return fails() ? nullptr : real.xRealloc(old, size); }
    static bool fails()
    {
        ++count;
        return failAt > 0 && count == failAt;
    }
    static inline long long counted = 0; // the allocations between the last arm() and disarm()

    static void arm(long long n)
    {
        count = 0;
        failAt = n;
    }
    static void disarm()
    {
        counted = count;
        failAt = 0;
    }
    // Puts the counting allocator in SQLite's place.
    static bool install()
    {
        if (sqlite3_shutdown() != SQLITE_OK || sqlite3_config(SQLITE_CONFIG_GETMALLOC, &real) != SQLITE_OK)
            return false;
        sqlite3_mem_methods counting = real;
        counting.xMalloc = &allocate;
        counting.xRealloc = &reallocate;
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK &&
               sqlite3_initialize() == SQLITE_OK;
    }
};

constexpr const char* kStoreName = "Lumarick.sqlite3";

QStringList listOf(const char* tag, int count)
{
    QStringList list;
    for (int n = 0; n < count; ++n)
        list << QStringLiteral("%1 %2 ").arg(QLatin1String(tag)).arg(n).leftJustified(3000, QLatin1Char('x'));
    return list;
}

// The first problem of the case, or "" when it kept every promise.
using Scenario = std::function<std::string(long long failAt)>;

std::string listSave(long long failAt)
{
    const QStringList before = listOf("old", 25);
    QStringList after = before;
    after.prepend(QStringLiteral("new copy"));
    after.removeLast();
    TempDir dir;
    const std::string file = dir.file(kStoreName);
    StoreProgram program(file);
    for (const QString& text : before)
        program.clip.addEntry(text, program.clip.rows());
    if (!program.storage.saveClipList())
        return "setup";
    program.clip.addEntry(after[0], 0);
    program.clip.deleteEntry(program.clip.rows() - 1);

    FailingAllocator::arm(failAt);
    const bool saved = program.storage.saveClipList();
    FailingAllocator::disarm();
    program.storage.retryPendingSaves();
    if (program.shown.size() > (saved ? 0 : 1))
        return "told " + std::to_string(program.shown.size()) + " times";
    if (StoreProgram::rowsOf(program.clip) != after)
        return "the list in memory changed";
    StoreImage image(file);
    if (image.integrity() != "ok")
        return "integrity: " + image.integrity();
    const QStringList stored = image.slots("ClipEntry");
    qsizetype written = 0;
    while (written < stored.size() && stored[written] == after[written])
        ++written;
    for (qsizetype n = written; n < stored.size(); ++n)
        if (stored[n] != before[n])
            return "slot " + std::to_string(n) + " is neither the old nor the new list's";
    if (saved && written != stored.size())
        return "a save that succeeded is not stored";
    if (!program.storage.saveClipList() || image.slots("ClipEntry") != after)
        return "the next save did not land";
    return {};
}

std::string settingWrite(long long failAt)
{
    TempDir dir;
    const std::string file = dir.file(kStoreName);
    StoreProgram program(file);
    const QString section = QStringLiteral("Intern");
    const QString name = QStringLiteral("Top");
    if (!program.settings.writeSetting(section, name, QStringLiteral("100")))
        return "setup";
    FailingAllocator::arm(failAt);
    const bool written = program.settings.writeSetting(section, name, QStringLiteral("200"));
    FailingAllocator::disarm();
    program.store.retryPendingWrites();
    StoreImage image(file);
    if (image.integrity() != "ok")
        return "integrity: " + image.integrity();
    const std::string stored = image.setting("Intern", "Top");
    if (written ? stored != "200" : stored != "100" && stored != "200")
        return "stored " + stored;
    if (!program.settings.writeSetting(section, name, QStringLiteral("200")) ||
        image.setting("Intern", "Top") != "200")
        return "the next write did not land";
    return {};
}

std::string openingWithLog(long long failAt)
{
    const QStringList clip = listOf("clip", 25);
    TempDir dir;
    const std::string file = dir.file(kStoreName);
    {
        TempDir source;
        const std::string crashed = source.file(kStoreName);
        StoreProgram program(crashed);
        for (const QString& text : clip)
            program.clip.addEntry(text, program.clip.rows());
        if (!program.storage.saveClipList())
            return "setup";
        std::filesystem::copy_file(crashed, file);
        std::filesystem::copy_file(crashed + "-wal", file + "-wal");
    }
    FailingAllocator::arm(failAt);
    StoreProgram program(file);
    program.storage.loadLists();
    FailingAllocator::disarm();
    if (!program.hive.usable()) {
        if (program.hive.openFailure() == store::OpenFailure::None || !program.storage.storeUnread())
            return "unusable without saying so";
    }
    // A store that could not be opened, or whose lists could not be read, is taken in by a retry.
    if (program.storage.storeUnread()) {
        program.storage.retryPendingSaves();
        if (!program.hive.usable() || program.storage.storeUnread())
            return "not taken in once memory was back";
    }
    if (StoreProgram::rowsOf(program.clip) != clip)
        return "the lists read are not those stored";
    StoreImage image(file);
    if (image.integrity() != "ok")
        return "integrity: " + image.integrity();
    program.clip.addEntry(QStringLiteral("next copy"), 0);
    program.clip.deleteEntry(program.clip.rows() - 1);
    if (!program.storage.saveClipList() || image.slots("ClipEntry") != StoreProgram::rowsOf(program.clip))
        return "the next save did not land";
    return {};
}

// In the child: every allocation of the clean run fails in turn; exits 0 when every case kept its
// promises, else prints the first one that did not.
[[noreturn]] void failEveryAllocation(const char* name, const Scenario& scenario)
{
    if (!FailingAllocator::install()) {
        std::fprintf(stderr, "SQLite's allocator could not be replaced\n");
        std::_Exit(2);
    }
    const std::string clean = scenario(0);
    const long long allocations = FailingAllocator::counted;
    if (!clean.empty()) {
        std::fprintf(stderr, "%s, clean run: %s\n", name, clean.c_str());
        std::_Exit(1);
    }
    for (long long n = 1; n <= allocations; ++n) {
        const std::string problem = scenario(n);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s, allocation %lld of %lld fails: %s\n", name, n, allocations,
                         problem.c_str());
            std::_Exit(1);
        }
    }
    std::_Exit(0);
}

struct MemoryCase {
    const char* name;
    std::string (*scenario)(long long);
};
// The case's name in the test's name, as CTest lists it, rather than the struct's bytes.
void PrintTo(const MemoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class MemoryFaultTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryFaultTest, EveryFailedAllocationKeepsTheStoreSoundAndTheNextTryLands)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(failEveryAllocation(GetParam().name, GetParam().scenario), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Store, MemoryFaultTest,
                         ::testing::Values(MemoryCase{"a list save", &listSave},
                                           MemoryCase{"a single setting write", &settingWrite},
                                           MemoryCase{"an opening with a log to recover", &openingWithLog}),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                             return std::to_string(info.index);
                         });

} // namespace
} // namespace lumarick::test
