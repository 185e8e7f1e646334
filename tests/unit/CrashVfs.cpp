#include "unit/CrashVfs.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumarick::test {

namespace {

// The undoing and redoing after the cut, on the files themselves: SQLite has closed them by then.
void writeAt(int fd, const std::string& bytes, sqlite3_int64 offset)
{
    if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), offset) < 0)
        return;
}

sqlite3_int64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

} // namespace

void CrashVfs::reset()
{
    unsynced_.clear();
    syncs_ = 0;
    cutAt_ = 0;
    down_ = false;
}

std::string CrashVfs::bytesAt(File& file, sqlite3_int64 offset, sqlite3_int64 size)
{
    std::string bytes(static_cast<std::size_t>(std::max<sqlite3_int64>(size, 0)), '\0');
    if (!bytes.empty())
        ShimVfs::read(file, bytes.data(), static_cast<int>(bytes.size()), offset);
    return bytes;
}

int CrashVfs::read(File& file, void* buffer, int amount, sqlite3_int64 offset)
{
    return down_ ? SQLITE_IOERR_READ : ShimVfs::read(file, buffer, amount, offset);
}

int CrashVfs::write(File& file, const void* data, int amount, sqlite3_int64 offset)
{
    if (down_)
        return SQLITE_IOERR_WRITE;
    if (file.path) {
        Change change;
        change.path = file.path;
        file.real()->pMethods->xFileSize(file.real(), &change.sizeBefore);
        change.offset = offset;
        change.data.assign(static_cast<const char*>(data), static_cast<std::size_t>(amount));
        change.before = bytesAt(file, offset, std::min<sqlite3_int64>(amount, change.sizeBefore - offset));
        unsynced_.push_back(std::move(change));
    }
    return ShimVfs::write(file, data, amount, offset);
}

int CrashVfs::truncate(File& file, sqlite3_int64 size)
{
    if (down_)
        return SQLITE_IOERR_TRUNCATE;
    if (file.path) {
        Change change;
        change.path = file.path;
        change.truncation = true;
        file.real()->pMethods->xFileSize(file.real(), &change.sizeBefore);
        change.offset = size;
        change.before = bytesAt(file, size, change.sizeBefore - size);
        unsynced_.push_back(std::move(change));
    }
    return ShimVfs::truncate(file, size);
}

int CrashVfs::sync(File& file, int flags)
{
    if (!down_ && ++syncs_ == cutAt_)
        down_ = true;
    if (down_)
        return SQLITE_IOERR_FSYNC;
    const int rc = ShimVfs::sync(file, flags);
    if (rc == SQLITE_OK && file.path) {
        const std::string path = file.path;
        std::erase_if(unsynced_, [&path](const Change& change) { return change.path == path; });
    }
    return rc;
}

int CrashVfs::lock(File& file, int level)
{
    return down_ ? SQLITE_IOERR_LOCK : ShimVfs::lock(file, level);
}

int CrashVfs::shmLock(File& file, int offset, int count, int flags)
{
    if (down_ && !(flags & SQLITE_SHM_UNLOCK))
        return SQLITE_IOERR_SHMLOCK;
    return ShimVfs::shmLock(file, offset, count, flags);
}

int CrashVfs::remove(const char* path, int syncFolder)
{
    return down_ ? SQLITE_IOERR_DELETE : ShimVfs::remove(path, syncFolder);
}

void CrashVfs::loseUnsynced(Loss loss)
{
    std::vector<std::string> paths;
    for (const Change& change : unsynced_)
        if (std::find(paths.begin(), paths.end(), change.path) == paths.end())
            paths.push_back(change.path);
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::vector<const Change*> changes;
        for (const Change& change : unsynced_)
            if (change.path == path)
                changes.push_back(&change);
        // Back to what the last sync made durable ...
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            const Change& change = **it;
            writeAt(fd, change.before, change.offset);
            if (sizeOf(fd) > change.sizeBefore && ::ftruncate(fd, change.sizeBefore) != 0)
                break;
        }
        // ... and forward again by what reached the disk anyway.
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const Change& change = *changes[i];
            const bool last = i + 1 == changes.size();
            if (loss == Loss::All || (loss == Loss::Some && i % 2 == 1))
                continue;
            if (change.truncation) {
                if (!(loss == Loss::TornLast && last) && ::ftruncate(fd, change.offset) != 0)
                    break;
                continue;
            }
            // A torn write: the first sectors reached the disk, the rest did not.
            const std::size_t landed =
                loss == Loss::TornLast && last ? change.data.size() / 2 / 512 * 512 : change.data.size();
            writeAt(fd, change.data.substr(0, landed), change.offset);
        }
        ::close(fd);
    }
    unsynced_.clear();
}

const char* nameOf(CrashVfs::Loss loss)
{
    switch (loss) {
    case CrashVfs::Loss::All:
        return "all unsynced writes lost";
    case CrashVfs::Loss::Some:
        return "every second unsynced write lost";
    case CrashVfs::Loss::TornLast:
        return "the last unsynced write torn";
    }
    return "?";
}

} // namespace lumarick::test
