#pragma once

#include <sqlite3.h>

namespace lumarick::test {

// A VFS put in front of SQLite's default one for as long as it lives. Every call goes on to that
// VFS (its xOpen too, so the store's own open() in SQLite's file layer keeps guarding the store's
// files), and the I/O calls of the files it opens pass through hooks that a test VFS overrides.
class ShimVfs {
public:
    explicit ShimVfs(const char* name);
    virtual ~ShimVfs();
    ShimVfs(const ShimVfs&) = delete;
    ShimVfs& operator=(const ShimVfs&) = delete;

    // One file SQLite opened through the shim, with the real VFS's file right behind it.
    struct File {
        sqlite3_file base;
        ShimVfs* shim;
        const char* path; // as SQLite gave it, valid until the file is closed; null for a temporary file
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

protected:
    virtual int read(File& file, void* buffer, int amount, sqlite3_int64 offset);
    virtual int write(File& file, const void* data, int amount, sqlite3_int64 offset);
    virtual int truncate(File& file, sqlite3_int64 size);
    virtual int sync(File& file, int flags);
    virtual int lock(File& file, int level);
    virtual int shmLock(File& file, int offset, int count, int flags);
    virtual int remove(const char* path, int syncFolder);

    sqlite3_vfs* realVfs() const { return real_; }

private:
    friend struct ShimCalls;

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
};

} // namespace lumarick::test
