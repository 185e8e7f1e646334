#include "platform/SingleInstance.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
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

TEST(SingleInstance, NoContentOfTheLockFileBlocksAStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lumarick.lock"));
    // Left by a crash between creating and writing it, damaged, or naming a process that lives
    // (another program now has the number).
    for (const QByteArray& content :
         {QByteArray(), QByteArray("\x00\xff garbage", 10), QByteArray("1\nlumarick\nhost\n")}) {
        SCOPED_TRACE(content.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Private, as the program makes it: a lock file open to others is passed over (below).
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        SingleInstance instance(path);
        EXPECT_FALSE(instance.anotherInstanceRunning());
        // While it holds the lock, the next one is refused.
        SingleInstance next(path);
        EXPECT_TRUE(next.anotherInstanceRunning());
    }
}

TEST(SingleInstance, TheLockIsOnlyPutInAFolderNoOtherUserMayOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString readable = dir.filePath(QStringLiteral("readable"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString storeFolder = config + QStringLiteral("/Quorvel");
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(shared) && QDir().mkpath(readable) &&
                QDir().mkpath(storeFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readable).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(storeFolder).constData(), 0700), 0);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    struct Case {
        const char* name;
        QString runtime; // empty: unset
        QString lockFolder;
    } cases[] = {
        {"a private runtime folder", runtime, runtime},
        {"no runtime folder", QString(), storeFolder},
        {"a runtime folder that others may write", shared, storeFolder},
        {"a runtime folder that others may enter", readable, storeFolder},
        {"a relative runtime folder", QStringLiteral("runtime"), storeFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        SingleInstance instance;
        EXPECT_EQ(instance.lockFile(), c.lockFolder + QStringLiteral("/lumarick.lock"));
        EXPECT_FALSE(instance.anotherInstanceRunning());
        EXPECT_TRUE(SingleInstance().anotherInstanceRunning());
    }

    // No private folder at all: no lock, and the start goes on.
    ASSERT_EQ(::chmod(QFile::encodeName(storeFolder).constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    SingleInstance instance;
    EXPECT_TRUE(instance.lockFile().isEmpty());
    EXPECT_FALSE(instance.anotherInstanceRunning());
    EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/lumarick.lock")));

    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
}

// Another user who could open the lock file once holds a shared lock on it for as long as they like,
// and every start of the user's would end as a second one.
TEST(SingleInstance, ALockFileOthersCouldOpenDoesNotKeepTheStartOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString storeFolder = config + QStringLiteral("/Quorvel");
    const QString lock = runtime + QStringLiteral("/lumarick.lock");
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(storeFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(storeFolder).constData(), 0700), 0);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    struct Case {
        const char* name;
        mode_t runtimeMode; // when the program starts; the file was opened while it was 0755
    } cases[] = {
        {"in a runtime folder others may enter", 0755},
        {"in a runtime folder closed to others since", 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        QFile::remove(lock);
        ASSERT_TRUE(QFile(lock).open(QIODevice::WriteOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        int held[2];
        ASSERT_EQ(::pipe(held), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = ::write(held[1], &ok, 1);
            for (;;)
                ::pause();
        }
        char ok = 0;
        [[maybe_unused]] ssize_t n = ::read(held[0], &ok, 1);
        ::close(held[0]);
        ::close(held[1]);
        ASSERT_EQ(ok, 'y');
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode), 0);

        SingleInstance instance;
        EXPECT_FALSE(instance.anotherInstanceRunning());
        EXPECT_EQ(instance.lockFile(), storeFolder + QStringLiteral("/lumarick.lock"));
        EXPECT_TRUE(SingleInstance().anotherInstanceRunning());
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }

    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(SingleInstance, AnUnwritableLockPlaceDoesNotRefuseTheStart)
{
    SingleInstance instance(QStringLiteral("/nonexistent-folder-for-lumarick/lumarick.lock"));
    EXPECT_FALSE(instance.anotherInstanceRunning());
}

} // namespace lumarick
