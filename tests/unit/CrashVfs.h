#pragma once

#include "unit/ShimVfs.h"

#include <string>
#include <vector>

namespace lumarick::test {

// A VFS in front of the default one that plays a power cut. Every write and truncation goes to the
// file at once, but each is remembered until a sync of that file makes it durable. At the cut (a
// given sync, or a moment the test chooses) the machine is gone: every later call fails. Once the
// program has let go of its files, loseUnsynced() leaves them as the disk might hold them after
// the cut: without any of the unsynced changes, with only some of them, or with all of them but
// the last one torn.
class CrashVfs final : public ShimVfs {
public:
    enum class Loss { All, Some, TornLast };

    CrashVfs() : ShimVfs("lumarick-crash") {}

    // A machine just started: nothing counted, nothing unsynced, the power on.
    void reset();
    // The syncs done so far.
    int syncs() const { return syncs_; }
    // The power goes at the n-th sync (counted from the first), before it makes anything durable.
    void cutAtSync(int n) { cutAt_ = n; }
    void cutNow() { down_ = true; }
    bool down() const { return down_; }
    // Undoes the unsynced changes the loss takes; call it once no file is open any more.
    void loseUnsynced(Loss loss);

private:
    struct Change {
        std::string path;
        bool truncation = false;
        sqlite3_int64 offset = 0; // where the write began, or the size truncated to
        std::string data;         // what was written
        std::string before;       // the bytes it covered (a truncation: those it cut off)
        sqlite3_int64 sizeBefore = 0;
    };

    std::string bytesAt(File& file, sqlite3_int64 offset, sqlite3_int64 size);
    int read(File& file, void* buffer, int amount, sqlite3_int64 offset) override;
    int write(File& file, const void* data, int amount, sqlite3_int64 offset) override;
    int truncate(File& file, sqlite3_int64 size) override;
    int sync(File& file, int flags) override;
    int lock(File& file, int level) override;
    int shmLock(File& file, int offset, int count, int flags) override;
    int remove(const char* path, int syncFolder) override;

    std::vector<Change> unsynced_;
    int syncs_ = 0;
    int cutAt_ = 0;
    bool down_ = false;
};

const char* nameOf(CrashVfs::Loss loss);

} // namespace lumarick::test
