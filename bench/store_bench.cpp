// The store's costs that the lists pay at every save and start: a full list save in one
// transaction, reading a full list back, and one setting write on its own.
#include "store/Hive.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace lumarick::store;

constexpr int kSlots = 100;
constexpr std::size_t kEntryChars = 16362;

class TempStore {
public:
    TempStore()
    {
        std::string pattern = (fs::temp_directory_path() / "lumarick-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempStore() { fs::remove_all(dir_); }
    std::string file() const { return dir_ + "/Lumarick.sqlite3"; }

private:
    std::string dir_;
};

// A prepared store in a temporary folder, as the program has it after start-up.
struct PreparedStore {
    PreparedStore() { store.prepareRegistry(); }
    TempStore temp;
    SqliteHive hive{temp.file()};
    SettingsStore store{hive, nullptr, ""};
};

std::string section(int i)
{
    return "ClipEntry" + std::to_string(i);
}

// Writes every slot of a full list in one transaction, as a list save does.
bool saveFullList(SqliteHive& hive, SettingsStore& store, char fill)
{
    HiveTransaction transaction(hive);
    const std::string text(kEntryChars, fill);
    for (int i = 0; i < kSlots; ++i)
        if (!store.writeSetting(section(i), section(i), text))
            return false;
    return transaction.commit();
}

void fullListSave(benchmark::State& state)
{
    PreparedStore prepared;
    SqliteHive& hive = prepared.hive;
    SettingsStore& store = prepared.store;
    char fill = 'a';
    for (auto _ : state) {
        if (!saveFullList(hive, store, fill)) {
            state.SkipWithError("save failed");
            break;
        }
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    state.SetBytesProcessed(state.iterations() * kSlots * static_cast<int64_t>(kEntryChars));
}
BENCHMARK(fullListSave)->Unit(benchmark::kMillisecond);

void fullListLoad(benchmark::State& state)
{
    PreparedStore prepared;
    SqliteHive& hive = prepared.hive;
    SettingsStore& store = prepared.store;
    saveFullList(hive, store, 'x');
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < kSlots; ++i)
            total += store.readSetting(section(i), section(i), "").size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(fullListLoad)->Unit(benchmark::kMillisecond);

void oneSettingWrite(benchmark::State& state)
{
    PreparedStore prepared;
    SettingsStore& store = prepared.store;
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.writeSetting("Intern", "Left", std::to_string(n++)));
}
BENCHMARK(oneSettingWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
