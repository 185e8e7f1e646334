/*
 * Stands between SQLite and its default VFS so that a derived test class can watch or fail single
 * I/O calls. SQLite calls static functions through two tables of function pointers, one for the
 * VFS and one for each open file. A VFS call finds its ShimVfs through pAppData, a file call
 * through the pointer that open() stored in the File. Reads, writes, truncates, syncs, locks and
 * deletes then go through virtual hooks, whose base versions forward to the real VFS. The
 * remaining calls go straight there, with the real object swapped in for the shim's.
 */
#include "unit/ShimVfs.h"

namespace lumarick::test {

// SQLite's entry points of the shim: each finds the shim or the real file and passes the call on.
struct ShimCalls {
    static ShimVfs& shim(sqlite3_vfs* vfs) { return *static_cast<ShimVfs*>(vfs->pAppData); }
    static sqlite3_vfs* real(sqlite3_vfs* vfs) { return shim(vfs).real_; }
    // The cast holds because base is the first member of File: SQLite's pointer to the file is
    // also the address of the whole File.
    static ShimVfs::File& file(sqlite3_file* file) { return *reinterpret_cast<ShimVfs::File*>(file); }
    static sqlite3_file* realFile(sqlite3_file* f) { return file(f).real(); }
    // Valid only for a file whose open succeeded, since the real table is null until then.
    static const sqlite3_io_methods& methods(sqlite3_file* f) { return *realFile(f)->pMethods; }

    // The files' calls.
    static int close(sqlite3_file* f)
    {
        sqlite3_file* inner = realFile(f);
        const int rc = inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
        // A null table marks the file as closed to SQLite, which would otherwise call close on it
        // again.
        f->pMethods = nullptr;
        return rc;
    }
    static int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
    {
        return file(f).shim->read(file(f), buffer, amount, offset);
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        return file(f).shim->write(file(f), data, amount, offset);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return file(f).shim->truncate(file(f), size); }
    static int sync(sqlite3_file* f, int flags) { return file(f).shim->sync(file(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size)
    {
        return methods(f).xFileSize(realFile(f), size);
    }
    // Taking a lock passes through a hook but unlock does not, so an override can refuse a lock
    // and never gets in the way of a release.
    static int lock(sqlite3_file* f, int level) { return file(f).shim->lock(file(f), level); }
    static int unlock(sqlite3_file* f, int level) { return methods(f).xUnlock(realFile(f), level); }
    static int checkReservedLock(sqlite3_file* f, int* out)
    {
        return methods(f).xCheckReservedLock(realFile(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg)
    {
        return methods(f).xFileControl(realFile(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return methods(f).xSectorSize(realFile(f)); }
    static int deviceCharacteristics(sqlite3_file* f)
    {
        return methods(f).xDeviceCharacteristics(realFile(f));
    }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        return methods(f).xShmMap(realFile(f), region, size, extend, out);
    }
    // The flags say both whether to lock or unlock and whether shared or exclusive, so unlike
    // lock() this hook sees releases too.
    static int shmLock(sqlite3_file* f, int offset, int count, int flags)
    {
        return file(f).shim->shmLock(file(f), offset, count, flags);
    }
    static void shmBarrier(sqlite3_file* f) { methods(f).xShmBarrier(realFile(f)); }
    static int shmUnmap(sqlite3_file* f, int remove) { return methods(f).xShmUnmap(realFile(f), remove); }
    // Pages that SQLite reads through a memory map come from here and do not reach the read hook.
    static int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
    {
        return methods(f).xFetch(realFile(f), offset, amount, out);
    }
    static int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
    {
        return methods(f).xUnfetch(realFile(f), offset, page);
    }

    // The VFS's own calls.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        ShimVfs::File& opened = file(f);
        // Must be set before SQLite makes any call on the file, as each hooked call finds its
        // ShimVfs through this pointer.
        opened.shim = &shim(vfs);
        opened.path = name;
        sqlite3_file* inner = opened.real();
        // SQLite hands over raw storage, and the real xOpen may fail before it sets the table;
        // null makes that case read as not opened.
        inner->pMethods = nullptr;
        const int rc = real(vfs)->xOpen(real(vfs), name, inner, flags, outFlags);
        // SQLite closes a file only when it has methods; so must the shim.
        f->pMethods = inner->pMethods && inner->pMethods->iVersion >= 3 ? &kMethods : nullptr;
        // With f's table null SQLite will not call close, so a real file whose table is older than
        // version 3 has to be closed here or its handle would leak.
        if (inner->pMethods && !f->pMethods)
            inner->pMethods->xClose(inner);
        // A real error is returned as it is. Success with a version 1 table, for example, leaves f
        // without methods and becomes SQLITE_CANTOPEN, so SQLite never takes such a file for open.
        return f->pMethods || rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    static int remove(sqlite3_vfs* vfs, const char* path, int syncFolder)
    {
        return shim(vfs).remove(path, syncFolder);
    }
    static int access(sqlite3_vfs* vfs, const char* path, int flags, int* out)
    {
        return real(vfs)->xAccess(real(vfs), path, flags, out);
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* path, int size, char* out)
    {
        return real(vfs)->xFullPathname(real(vfs), path, size, out);
    }
    static void* dlOpen(sqlite3_vfs* vfs, const char* path) { return real(vfs)->xDlOpen(real(vfs), path); }
    static void dlError(sqlite3_vfs* vfs, int size, char* out) { real(vfs)->xDlError(real(vfs), size, out); }
    static void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void)
    {
        return real(vfs)->xDlSym(real(vfs), library, symbol);
    }
    static void dlClose(sqlite3_vfs* vfs, void* library) { real(vfs)->xDlClose(real(vfs), library); }
    static int randomness(sqlite3_vfs* vfs, int size, char* out)
    {
        return real(vfs)->xRandomness(real(vfs), size, out);
    }
    static int sleep(sqlite3_vfs* vfs, int microseconds)
    {
        return real(vfs)->xSleep(real(vfs), microseconds);
    }
    static int currentTime(sqlite3_vfs* vfs, double* out) { return real(vfs)->xCurrentTime(real(vfs), out); }
    static int lastError(sqlite3_vfs* vfs, int size, char* out)
    {
        return real(vfs)->xGetLastError(real(vfs), size, out);
    }
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
    {
        return real(vfs)->xCurrentTimeInt64(real(vfs), out);
    }
    static int setSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call)
    {
        return real(vfs)->xSetSystemCall(real(vfs), name, call);
    }
    static sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* name)
    {
        return real(vfs)->xGetSystemCall(real(vfs), name);
    }
    static const char* nextSystemCall(sqlite3_vfs* vfs, const char* name)
    {
        return real(vfs)->xNextSystemCall(real(vfs), name);
    }

    // One table serves every file of every ShimVfs; the File tells them apart.
    static const sqlite3_io_methods kMethods;
};

// The entries follow the field order of sqlite3_io_methods. Sync, lock, unlock and shmUnmap share
// one signature, so swapping them would still compile.
const sqlite3_io_methods ShimCalls::kMethods = {
    3,
    &ShimCalls::close,
    &ShimCalls::read,
    &ShimCalls::write,
    &ShimCalls::truncate,
    &ShimCalls::sync,
    &ShimCalls::fileSize,
    &ShimCalls::lock,
    &ShimCalls::unlock,
    &ShimCalls::checkReservedLock,
    &ShimCalls::fileControl,
    &ShimCalls::sectorSize,
    &ShimCalls::deviceCharacteristics,
    &ShimCalls::shmMap,
    &ShimCalls::shmLock,
    &ShimCalls::shmBarrier,
    &ShimCalls::shmUnmap,
    &ShimCalls::fetch,
    &ShimCalls::unfetch,
};

// The default VFS is looked up before the body registers this one as default; afterwards the
// lookup would find the shim itself and calls would go round in a circle.
ShimVfs::ShimVfs(const char* name) : real_(sqlite3_vfs_find(nullptr))
{
    vfs_.iVersion = 3;
    // SQLite allocates this many bytes per file, for both parts in one block. With 8-byte pointers
    // File takes 24, so a real file of 120 bytes makes 144 and starts at byte 24.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    // Only the pointer is kept, so the name must outlive the shim.
    vfs_.zName = name;
    vfs_.pAppData = this;
    vfs_.xOpen = &ShimCalls::open;
    vfs_.xDelete = &ShimCalls::remove;
    vfs_.xAccess = &ShimCalls::access;
    vfs_.xFullPathname = &ShimCalls::fullPathname;
    vfs_.xDlOpen = &ShimCalls::dlOpen;
    vfs_.xDlError = &ShimCalls::dlError;
    vfs_.xDlSym = &ShimCalls::dlSym;
    vfs_.xDlClose = &ShimCalls::dlClose;
    vfs_.xRandomness = &ShimCalls::randomness;
    vfs_.xSleep = &ShimCalls::sleep;
    vfs_.xCurrentTime = &ShimCalls::currentTime;
    vfs_.xGetLastError = &ShimCalls::lastError;
    vfs_.xCurrentTimeInt64 = &ShimCalls::currentTimeInt64;
    vfs_.xSetSystemCall = &ShimCalls::setSystemCall;
    vfs_.xGetSystemCall = &ShimCalls::getSystemCall;
    vfs_.xNextSystemCall = &ShimCalls::nextSystemCall;
    // The 1 makes this the default, so databases opened without naming a VFS go through it.
    // Overrides take effect only once the derived constructor has begun.
    sqlite3_vfs_register(&vfs_, 1);
}

ShimVfs::~ShimVfs()
{
    // Databases opened through the shim must be closed before this, since their files still point
    // to it.
    sqlite3_vfs_unregister(&vfs_);
}

// Returns the real result code unchanged, short reads included. An override can call this base
// version to let a read through.
int ShimVfs::read(File& file, void* buffer, int amount, sqlite3_int64 offset)
{
    return file.real()->pMethods->xRead(file.real(), buffer, amount, offset);
}

int ShimVfs::write(File& file, const void* data, int amount, sqlite3_int64 offset)
{
    return file.real()->pMethods->xWrite(file.real(), data, amount, offset);
}

int ShimVfs::truncate(File& file, sqlite3_int64 size)
{
    return file.real()->pMethods->xTruncate(file.real(), size);
}

int ShimVfs::sync(File& file, int flags)
{
    return file.real()->pMethods->xSync(file.real(), flags);
}

int ShimVfs::lock(File& file, int level)
{
    return file.real()->pMethods->xLock(file.real(), level);
}

int ShimVfs::shmLock(File& file, int offset, int count, int flags)
{
    return file.real()->pMethods->xShmLock(file.real(), offset, count, flags);
}

// A delete has a path but no open File, so it goes to the real VFS directly.
int ShimVfs::remove(const char* path, int syncFolder)
{
    return real_->xDelete(real_, path, syncFolder);
}

} // namespace lumarick::test
