#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace lumarick {

// Tells whether another instance of the program runs for this user. A lock file whose owner is
// gone (killed, crashed) counts as free, so a SIGKILLed instance never blocks the next start.
class SingleInstance {
public:
    // lockFile: the lock's path; empty means lumarick.lock in the user's runtime folder.
    explicit SingleInstance(QString lockFile = {});
    ~SingleInstance();

    // Takes the lock when free; true when another live instance holds it.
    bool anotherInstanceRunning();

    QString lockFile() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace lumarick
