#include "platform/SingleInstance.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QLockFile>
#include <QStandardPaths>
#else
#include "store/StorePaths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumarick {

namespace {

const QString kLockName = QStringLiteral("lumarick.lock");

#ifndef Q_OS_WIN
// A folder of ours that nobody else may write into.
bool isPrivateFolder(const std::string& folder)
{
    struct stat st {};
    return !folder.empty() && folder.front() == '/' && ::stat(folder.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

QString defaultLockFile()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string file = store::DefaultStoreFile();
    const std::string store = file.substr(0, file.rfind('/'));
    for (const std::string& folder : {std::string(runtime ? runtime : ""), store}) {
        if (isPrivateFolder(folder))
            return QString::fromStdString(folder) + QLatin1Char('/') + kLockName;
    }
    return {};
}
#endif

} // namespace

SingleInstance::SingleInstance(QString lockFile) : path_(std::move(lockFile))
{
    if (!path_.isEmpty())
        return;
#ifdef Q_OS_WIN
    path_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + kLockName;
#else
    path_ = defaultLockFile();
#endif
}

SingleInstance::~SingleInstance()
{
#ifndef Q_OS_WIN
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

#ifdef Q_OS_WIN
bool SingleInstance::anotherInstanceRunning()
{
    if (lock_ && lock_->isLocked())
        return false;
    lock_ = std::make_unique<QLockFile>(path_);
    // Staleness by age would let a second copy in after a while; only a dead owner frees it.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return false;
    // A lock that cannot be written at all: better two copies than none.
    return lock_->error() == QLockFile::LockFailedError;
}
#else
bool SingleInstance::anotherInstanceRunning()
{
    if (fd_ >= 0)
        return false;
    // No place for a lock, or a lock that cannot be taken for another reason than a holder (a file
    // system without locks, a name that is no file of ours): better two copies than none.
    if (path_.isEmpty())
        return false;
    const int fd =
        ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        fd_ = fd;
        return false;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
#endif

} // namespace lumarick
