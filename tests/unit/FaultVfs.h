#pragma once

#include "unit/ShimVfs.h"

#include <vector>

namespace lumarick::test {

// A VFS in front of the default one that counts the store's I/O calls and fails one of them, as a
// failing disk, a full one or another program's lock would.
class FaultVfs final : public ShimVfs {
public:
    enum class Call { Read, Write, Sync, Truncate, Lock };

    FaultVfs() : ShimVfs("lumarick-fault") {}

    // Counts the calls from here on, failing none.
    void restart();
    // The calls counted from restart() to the first heal() after it, in their order.
    std::vector<Call> calls() const;
    // Fails the n-th call from here on (1 for the next) with code; a lasting fault also fails every
    // later call of the same kind until heal().
    void failAt(int n, int code, bool lasting);
    void heal();
    // Whether the fault met a call.
    bool struck() const { return struck_; }

private:
    int count(Call call);
    int read(File& file, void* buffer, int amount, sqlite3_int64 offset) override;
    int write(File& file, const void* data, int amount, sqlite3_int64 offset) override;
    int truncate(File& file, sqlite3_int64 size) override;
    int sync(File& file, int flags) override;
    int lock(File& file, int level) override;
    int shmLock(File& file, int offset, int count, int flags) override;

    std::vector<Call> calls_;
    std::size_t healedAt_ = 0;
    bool healed_ = false;
    int failAt_ = 0;
    int code_ = SQLITE_OK;
    bool lasting_ = false;
    bool struck_ = false;
    Call struckCall_ = Call::Read;
};

// The faults a call of that kind can meet: an I/O error of its kind; a full disk for a write; another
// program's lock for a lock.
std::vector<int> faultsFor(FaultVfs::Call call);
const char* nameOf(FaultVfs::Call call);

} // namespace lumarick::test
