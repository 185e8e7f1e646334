#pragma once

#include <QString>
#include <memory>

#ifdef Q_OS_WIN
class QLockFile;
#endif

namespace lumarick {

// Tells whether another instance of the program runs for this user. The lock is the kernel's own
// (a file lock), so it goes with its process: a killed or crashed instance never blocks the next
// start, and no content of the lock file (empty, damaged, left by another version) ever does.
class SingleInstance {
public:
    // lockFile: the lock's path; empty means lumarick.lock in the user's runtime folder or, when
    // that is missing or open to others, in the store's folder. Never in a folder that other users
    // may write, where one of them could keep every start out with a file of that name.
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
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> lock_;
#else
    int fd_ = -1;
#endif
};

} // namespace lumarick
