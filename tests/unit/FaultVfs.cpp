/*
 * Stands between SQLite and the default VFS and makes a chosen I/O call fail. Reads, writes,
 * syncs, truncates and lock requests pass through count(), which logs the call and decides whether
 * it fails, before ShimVfs does the real work. A test can first run an operation after restart(),
 * take its length from calls(), then repeat it with failAt() for each position.
 */
#include "unit/FaultVfs.h"

namespace lumarick::test {

void FaultVfs::restart()
{
    calls_.clear();
    healed_ = false;
    failAt_ = 0;
    code_ = SQLITE_OK;
    lasting_ = false;
}

// The log goes on growing after heal(), so the copy stops at the mark left there.
std::vector<FaultVfs::Call> FaultVfs::calls() const
{
    const std::size_t end = healed_ ? healedAt_ : calls_.size();
    return {calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(end)};
}

void FaultVfs::failAt(int n, int code, bool lasting)
{
    // Turned into a position in the log: with 5 calls counted, n = 1 gives 6, the size of the log
    // once the next call is added.
    failAt_ = static_cast<int>(calls_.size()) + n;
    code_ = code;
    lasting_ = lasting;
    struck_ = false;
}

void FaultVfs::heal()
{
    // A second heal() keeps the first mark, so calls() does not grow by what ran in between.
    if (!healed_) {
        healed_ = true;
        healedAt_ = calls_.size();
    }
    failAt_ = 0;
    code_ = SQLITE_OK;
    lasting_ = false;
}

int FaultVfs::count(Call call)
{
    // Logged before the decision, so a failed call takes up a position too.
    calls_.push_back(call);
    if (code_ == SQLITE_OK)
        return SQLITE_OK;
    const int n = static_cast<int>(calls_.size());
    if (n == failAt_) {
        struck_ = true;
        struckCall_ = call;
        return code_;
    }
    // A lasting fault goes by kind: after a struck Write, later writes fail while reads and syncs
    // still pass.
    return struck_ && lasting_ && call == struckCall_ ? code_ : SQLITE_OK;
}

int FaultVfs::read(File& file, void* buffer, int amount, sqlite3_int64 offset)
{
    // On a fault the real call is not made, so the file stays untouched.
    const int rc = count(Call::Read);
    return rc != SQLITE_OK ? rc : ShimVfs::read(file, buffer, amount, offset);
}

int FaultVfs::write(File& file, const void* data, int amount, sqlite3_int64 offset)
{
    const int rc = count(Call::Write);
    return rc != SQLITE_OK ? rc : ShimVfs::write(file, data, amount, offset);
}

int FaultVfs::truncate(File& file, sqlite3_int64 size)
{
    const int rc = count(Call::Truncate);
    return rc != SQLITE_OK ? rc : ShimVfs::truncate(file, size);
}

int FaultVfs::sync(File& file, int flags)
{
    const int rc = count(Call::Sync);
    return rc != SQLITE_OK ? rc : ShimVfs::sync(file, flags);
}

int FaultVfs::lock(File& file, int level)
{
    const int rc = count(Call::Lock);
    return rc != SQLITE_OK ? rc : ShimVfs::lock(file, level);
}

int FaultVfs::shmLock(File& file, int offset, int n, int flags)
{
    // Unlocking cannot fail in the default VFS; only taking a lock is a call that may.
    if (flags & SQLITE_SHM_UNLOCK)
        return ShimVfs::shmLock(file, offset, n, flags);
    const int rc = count(Call::Lock);
    return rc != SQLITE_OK ? rc : ShimVfs::shmLock(file, offset, n, flags);
}

std::vector<int> faultsFor(FaultVfs::Call call)
{
    switch (call) {
    case FaultVfs::Call::Read:
        return {SQLITE_IOERR_READ};
    case FaultVfs::Call::Write:
        return {SQLITE_IOERR_WRITE, SQLITE_FULL};
    case FaultVfs::Call::Sync:
        return {SQLITE_IOERR_FSYNC};
    case FaultVfs::Call::Truncate:
        return {SQLITE_IOERR_TRUNCATE};
    case FaultVfs::Call::Lock:
        return {SQLITE_IOERR_LOCK, SQLITE_BUSY};
    }
    // Reached just for a value outside the enumeration.
    return {};
}

const char* nameOf(FaultVfs::Call call)
{
    switch (call) {
    case FaultVfs::Call::Read:
        return "read";
    case FaultVfs::Call::Write:
        return "write";
    case FaultVfs::Call::Sync:
        return "sync";
    case FaultVfs::Call::Truncate:
        return "truncate";
    case FaultVfs::Call::Lock:
        return "lock";
    }
    return "?";
}

} // namespace lumarick::test
