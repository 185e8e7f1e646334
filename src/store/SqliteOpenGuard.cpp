#include "store/SqliteOpenGuard.h"

#include "store/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumarick::store {

namespace {

using OpenCall = int (*)(const char*, int, int);

// The open() that SQLite's unix file layer had before ours: every opening outside a guarded folder
// goes there unchanged.
OpenCall previousOpen = nullptr;

// The guard standing on this thread: SQLite opens files on the thread that calls it.
thread_local SqliteOpenGuard* currentGuard = nullptr;

} // namespace

SqliteOpenGuard::SqliteOpenGuard(int folder, const std::string& path)
    : folder_(folder), prefix_(path == "/" ? path : path + '/'), outer_(currentGuard)
{
    currentGuard = this;
}

SqliteOpenGuard::~SqliteOpenGuard()
{
    currentGuard = outer_;
}

bool SqliteOpenGuard::available()
{
    // Once, before the first store is opened: the layer's calls may not be changed while another
    // thread opens a file through it.
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        previousOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        installed = previousOpen &&
                    vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&guardedOpen)) ==
                        SQLITE_OK;
    });
    return installed;
}

int SqliteOpenGuard::guardedOpen(const char* path, int flags, int mode)
{
    SqliteOpenGuard* guard = currentGuard;
    if (guard && std::strncmp(path, guard->prefix_.c_str(), guard->prefix_.size()) == 0) {
        const char* name = path + guard->prefix_.size();
        if (*name && !std::strchr(name, '/'))
            return guard->openChecked(path, name, flags, mode);
    }
    return previousOpen(path, flags, mode);
}

int SqliteOpenGuard::openChecked(const char* path, const char* name, int flags, int mode)
{
    FileDescriptor fd(::openat(folder_, name, flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid())
        return -1;
    struct stat opened {};
    struct stat named {};
    const bool checked = ::fstat(fd.get(), &opened) == 0 && isOwnRegularFile(opened) &&
                         ::lstat(path, &named) == 0 && named.st_dev == opened.st_dev &&
                         named.st_ino == opened.st_ino;
    if (!checked) {
        fd.reset();
        refused_ = true;
        errno = EACCES;
        return -1;
    }
    keepPrivate(fd.get(), opened, 0600);
    // SQLite keeps the descriptor and closes it itself.
    return fd.release();
}

} // namespace lumarick::store
