#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#ifdef Q_OS_WIN
class QLockFile;
#else
#include "store/FileDescriptor.h"
#endif

namespace lumarick {

// Tells whether another instance of the program runs for this user. The lock is the kernel's own
// (a file lock), so it goes with its process: a killed or crashed instance never blocks the next
// start, and no content of the lock file (empty, damaged, left by another version) ever does.
class SingleInstance {
public:
    // lockFile: the lock's path; empty means lumarick.lock in the user's runtime folder or, when
    // that is missing or open to others, in the store's folder. Only in a folder of ours that no
    // other user may enter and whose folders above no other user may rename, and only a lock file
    // of ours that no other user may open: whoever can open the file can hold its lock and keep
    // every start out. A lock file open to others is passed over for the next such folder.
    explicit SingleInstance(QString lockFile = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock when free; true when another live instance holds it.
    bool anotherInstanceRunning();

    // Empty when there is no private folder for it: the program then starts without a lock.
    QString lockFile() const { return path_; }

private:
    QString path_;
#ifndef Q_OS_WIN
    enum class Lock { Taken, Held, Unusable };
    Lock tryLock(const QString& file);

    QStringList candidates_; // where the lock may go, in order
#endif
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> lock_;
#else
    store::FileDescriptor lock_; // the lock file, held open (and locked) for the program's life
#endif
};

} // namespace lumarick
