// The list storage as the program runs it: a full Clip-List of 100 entries of 16362 characters saved
// (one transaction, every slot through writeSetting) and loaded, and both full lists reloaded as new
// maxima are applied, over a real store file.
#include "QuietPrompt.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace lumarick;

struct Store {
    Store()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarick-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
        hive = std::make_unique<store::SqliteHive>(folder + "/Lumarick.sqlite3");
        settingsStore = std::make_unique<store::SettingsStore>(*hive, nullptr, "/usr/bin/lumarick");
        settings = std::make_unique<Settings>(*settingsStore);
        settings->writeSetting(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"),
                               QStringLiteral("99"));
        storage = std::make_unique<ListStorage>(*settings, pad, clip, todo, prompt);
        for (int i = 0; i < 100; ++i)
            clip.addEntry(QString(16362, QChar(u'a' + i % 26)) + QString::number(i), i);
    }
    ~Store() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::unique_ptr<store::SqliteHive> hive;
    std::unique_ptr<store::SettingsStore> settingsStore;
    std::unique_ptr<Settings> settings;
    EntryList pad, clip;
    TodoList todo;
    bench::QuietPrompt prompt;
    std::unique_ptr<ListStorage> storage;
};

void clipListSave(benchmark::State& state)
{
    Store s;
    for (auto _ : state) {
        // A new text on top, as the watcher adds one: every slot's value changes.
        state.PauseTiming();
        const QString last = s.clip.slot(99);
        s.clip.deleteEntry(99);
        s.clip.addEntry(last, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.storage->saveClipList());
    }
}
BENCHMARK(clipListSave)->Unit(benchmark::kMillisecond);

void clipListLoad(benchmark::State& state)
{
    Store s;
    s.storage->saveClipList();
    for (auto _ : state) {
        s.clip.removeAll();
        s.storage->loadLists();
        benchmark::DoNotOptimize(s.clip.rows());
    }
}
BENCHMARK(clipListLoad)->Unit(benchmark::kMillisecond);

// The settings dialog's OK with the largest maxima kept: all three lists emptied, the sections above
// each maximum dropped, and the lists loaded again, with the Clip- and the Pad-List full.
void newMaximaReload(benchmark::State& state)
{
    Store s;
    s.settings->writeSetting(QStringLiteral("Intern"), QStringLiteral("PermEntriesMax"),
                             QStringLiteral("99"));
    for (int i = 0; i < 100; ++i)
        s.pad.addEntry(s.clip.slot(i), i);
    s.storage->saveClipList();
    s.storage->savePadList();
    for (auto _ : state) {
        s.storage->applyNewMaxima();
        benchmark::DoNotOptimize(s.pad.rows() + s.clip.rows());
    }
}
BENCHMARK(newMaximaReload)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
