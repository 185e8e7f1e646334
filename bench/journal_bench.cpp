// What the store costs the disk per copy: the Clip-List saved as the program saves it after each new
// entry (the new text on top, the oldest dropped, every slot rewritten in one transaction), N times
// over a real store file, with the bytes the process wrote (/proc/self/io) and the sizes of the
// store and its write-ahead log. Two ways: the saves back to back (a run of copies, the log trimmed
// once after them, as the program does once the writes are quiet), and one at a time (each save
// followed by that trim, as copies minutes apart are).
//
//     journal_bench [SAVES]      # default 100 per list and way
#include "QuietPrompt.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace lumarick;
namespace fs = std::filesystem;

struct IoCounts {
    long long wchar = 0;      // bytes handed to write() and its kin
    long long writeBytes = 0; // bytes the process made dirty in the page cache (to reach the disk)
    long long cancelled = 0;  // of those, dropped before they were written (a file cut or deleted)
};

IoCounts ioNow()
{
    IoCounts counts;
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "wchar:")
            counts.wchar = value;
        else if (name == "write_bytes:")
            counts.writeBytes = value;
        else if (name == "cancelled_write_bytes:")
            counts.cancelled = value;
    }
    return counts;
}

long long sizeOf(const std::string& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<long long>(size);
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

// A store on the disk (not a RAM file system, where nothing is written): beside the program.
std::string benchFolder()
{
    std::string pattern = (fs::current_path() / "lumarick-journal-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The texts of one kind of list: the n-th copy of the run.
class Texts {
public:
    Texts(int minChars, int maxChars) : minChars_(minChars), maxChars_(maxChars) {}
    QString next()
    {
        std::uniform_int_distribution<int> length(minChars_, maxChars_);
        std::uniform_int_distribution<int> letter(0, 61);
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString text(length(random_), QChar(u' '));
        for (QChar& c : text)
            c = QChar(kLetters[letter(random_)]);
        return text;
    }

private:
    int minChars_;
    int maxChars_;
    std::mt19937 random_{16};
};

struct Run {
    const char* list;
    bool oneAtATime; // each save followed by the trim; else one trim after all of them
    int maximum;     // ClipEntriesMax: the highest slot, so maximum + 1 entries
    int minChars;
    int maxChars;
};

void measure(const Run& run, int saves)
{
    const std::string folder = benchFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "journal_bench: no folder for the store in %s\n", fs::current_path().c_str());
        std::exit(1);
    }
    const std::string file = folder + "/Lumarick.sqlite3";
    const std::string wal = file + "-wal";
    Texts texts(run.minChars, run.maxChars);
    EntryList pad, clip;
    TodoList todo;
    std::vector<double> saveMs;
    std::vector<double> trimMs;
    long long walPeak = 0;
    long long walLast = 0;
    long long walTrimmed = 0;
    long long dbAfter = 0;
    IoCounts before, after;
    {
        store::SqliteHive hive(file);
        store::SettingsStore settingsStore(hive, nullptr, "/usr/bin/lumarick");
        Settings settings(settingsStore);
        settings.writeSetting(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"),
                              QString::number(run.maximum));
        bench::QuietPrompt prompt;
        ListStorage storage(settings, pad, clip, todo, prompt);
        for (int i = 0; i <= run.maximum; ++i)
            clip.addEntry(texts.next(), i);
        if (!storage.saveClipList() || !hive.trimJournal()) {
            std::fprintf(stderr, "journal_bench: the first save failed\n");
            std::exit(1);
        }

        before = ioNow();
        for (int n = 0; n < saves; ++n) {
            clip.deleteEntry(run.maximum);
            clip.addEntry(texts.next(), 0);
            const auto start = std::chrono::steady_clock::now();
            if (!storage.saveClipList()) {
                std::fprintf(stderr, "journal_bench: save %d failed\n", n);
                std::exit(1);
            }
            saveMs.push_back(msSince(start));
            walLast = sizeOf(wal);
            walPeak = std::max(walPeak, walLast);
            if (run.oneAtATime || n == saves - 1) {
                const auto trimStart = std::chrono::steady_clock::now();
                if (!hive.trimJournal()) {
                    std::fprintf(stderr, "journal_bench: trim %d failed\n", n);
                    std::exit(1);
                }
                trimMs.push_back(msSince(trimStart));
            }
        }
        after = ioNow();
        walTrimmed = sizeOf(wal);
        dbAfter = sizeOf(file);
    }
    std::error_code error;
    fs::remove_all(folder, error);

    const auto kib = [](long long bytes) { return static_cast<double>(bytes) / 1024; };
    const long long disk = (after.writeBytes - after.cancelled) - (before.writeBytes - before.cancelled);
    std::printf("%-24s %-13s %5d %9.0f %9.0f %7.0f %8.0f %8.0f %7.0f %6.1f %6.1f %6.1f %6.1f\n", run.list,
                run.oneAtATime ? "one at a time" : "back to back", saves, kib(disk) / saves,
                kib(after.wchar - before.wchar) / saves, kib(dbAfter), kib(walPeak), kib(walLast),
                kib(walTrimmed), percentile(saveMs, 0.5), percentile(saveMs, 1.0), percentile(trimMs, 0.5),
                percentile(trimMs, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // Per save (with its share of the trims): the bytes to reach the disk and those passed to
    // write(). After the run, in KiB: the store, its log at its largest after a save, after the
    // last save and after the last trim. The times of a save and of a trim (the user-interface
    // thread's in the program), median and largest, in milliseconds.
    std::printf("%-24s %-13s %5s %9s %9s %7s %8s %8s %7s %6s %6s %6s %6s\n", "Clip-List", "saves", "n",
                "disk KiB", "wchar KiB", "db KiB", "wal peak", "wal last", "trimmed", "save", "max", "trim",
                "max");
    for (const bool oneAtATime : {false, true}) {
        measure({"101 x 16362 characters", oneAtATime, 100, 16362, 16362}, saves);
        measure({"25 x 16362 characters", oneAtATime, 24, 16362, 16362}, saves);
        measure({"100 x 40-200 characters", oneAtATime, 99, 40, 200}, saves);
    }
    return 0;
}
