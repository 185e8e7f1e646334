#include "platform/SingleInstance.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QLockFile>
#include <QStandardPaths>
#else
#include "store/PrivateFile.h"
#include "store/StorePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumarick {

namespace {

const QString kLockName = QStringLiteral("lumarick.lock");

#ifndef Q_OS_WIN
bool isPrivateFolder(const QString& folder)
{
    return store::openPrivateFolder(QFile::encodeName(folder).toStdString()).valid();
}

QString folderOf(const QString& file)
{
    return file.left(file.lastIndexOf(QLatin1Char('/')));
}

QStringList defaultLockFiles()
{
    const std::string file = store::defaultStoreFile();
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QString store = QFile::decodeName(QByteArray::fromStdString(file.substr(0, file.rfind('/'))));
    QStringList files;
    for (const QString& folder : {runtime, store}) {
        if (!folder.isEmpty())
            files << folder + QLatin1Char('/') + kLockName;
    }
    return files;
}
#endif

} // namespace

SingleInstance::SingleInstance(QString lockFile) : path_(std::move(lockFile))
{
#ifdef Q_OS_WIN
    if (path_.isEmpty())
        path_ =
            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + kLockName;
#else
    candidates_ = path_.isEmpty() ? defaultLockFiles() : QStringList{path_};
    path_.clear();
    for (const QString& candidate : candidates_) {
        if (isPrivateFolder(folderOf(candidate))) {
            path_ = candidate;
            break;
        }
    }
#endif
}

SingleInstance::~SingleInstance() = default;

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
    if (lock_.valid())
        return false;
    for (const QString& candidate : candidates_) {
        const Lock lock = tryLock(candidate);
        if (lock == Lock::Unusable)
            continue;
        path_ = candidate;
        return lock == Lock::Held;
    }
    // No place for a lock, or none that can be taken for another reason than a holder (a file
    // system without locks, a name that is no file of ours): better two copies than none.
    path_.clear();
    return false;
}

SingleInstance::Lock SingleInstance::tryLock(const QString& file)
{
    store::FileDescriptor fd;
    {
        const store::FileDescriptor folder =
            store::openPrivateFolder(QFile::encodeName(folderOf(file)).toStdString());
        if (!folder.valid())
            return Lock::Unusable;
        const QByteArray name = QFile::encodeName(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
        fd.reset(::openat(folder.get(), name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (!fd.valid())
        return Lock::Unusable;
    // A file that others may open (left so by whoever made it, while its folder was open to them)
    // could be held by a descriptor they took back then.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !store::isOwnRegularFile(st) || (st.st_mode & 077) != 0)
        return Lock::Unusable;
    int locked;
    do {
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        lock_ = std::move(fd);
        return Lock::Taken;
    }
    return errno == EWOULDBLOCK ? Lock::Held : Lock::Unusable;
}
#endif

} // namespace lumarick
