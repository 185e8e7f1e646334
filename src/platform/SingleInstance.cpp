#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace lumarick {

SingleInstance::SingleInstance(QString lockFile) : path_(std::move(lockFile))
{
    if (path_.isEmpty()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty())
            dir = QDir::tempPath();
        path_ = dir + QStringLiteral("/lumarick.lock");
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherInstanceRunning()
{
    if (lock_ && lock_->isLocked())
        return false;
    lock_ = std::make_unique<QLockFile>(path_);
    // Staleness by age would let a second copy in after a while; only a dead owner frees it.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return false;
    if (lock_->error() == QLockFile::LockFailedError)
        return true;
    // The lock cannot be written at all (no runtime folder): better two copies than none.
    return false;
}

} // namespace lumarick
