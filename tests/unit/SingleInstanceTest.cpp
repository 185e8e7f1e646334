#include "platform/SingleInstance.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumarick {

namespace {

// A child process that takes the lock and then waits to be killed; the pipe says when it holds it.
pid_t holdLockInChild(const QString& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        SingleInstance instance(path);
        const char held = instance.anotherInstanceRunning() ? 'n' : 'y';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &held, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    [[maybe_unused]] ssize_t n = ::read(ready[0], &held, 1);
    ::close(ready[0]);
    return held == 'y' ? pid : -1;
}

} // namespace

TEST(SingleInstance, ALiveHolderRefusesAndAKilledOneDoesNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lumarick.lock"));

    const pid_t first = holdLockInChild(path);
    ASSERT_GT(first, 0);
    {
        SingleInstance second(path);
        EXPECT_TRUE(second.anotherInstanceRunning());
    }

    // SIGKILL leaves the lock file behind; it must not keep later starts out.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(QFile::exists(path));
    SingleInstance third(path);
    EXPECT_FALSE(third.anotherInstanceRunning());
    // Asking again while holding the lock is no second instance.
    EXPECT_FALSE(third.anotherInstanceRunning());
}

TEST(SingleInstance, AnUnwritableLockPlaceDoesNotRefuseTheStart)
{
    SingleInstance instance(QStringLiteral("/nonexistent-folder-for-lumarick/lumarick.lock"));
    EXPECT_FALSE(instance.anotherInstanceRunning());
}

} // namespace lumarick
