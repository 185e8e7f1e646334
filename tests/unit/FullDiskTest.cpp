// The store's file system runs full (a file size limit, which fails writes as a full disk does; and
// where the tests may mount, a small tmpfs that runs full): the save reports the overload, the store
// stays sound, and saves work again once there is room.
#include "ListsFixture.h"
#include "OtherWriter.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace lumarick::test {
namespace {

// Limits the size of every file this process writes, for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Without this the kernel ends the process at the first write past the limit.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set() const { return set_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool set_ = false;
};

using FullDiskTest = ListsFixture;

TEST_F(FullDiskTest, AFullFileSystemGivesTheOverloadKeepsTheStoreSoundAndPassesWithRoomAgain)
{
    for (const char* text : {"kept 1", "kept 0"})
        clip.addEntry(QLatin1String(text), 0);
    ASSERT_TRUE(storage.saveClipList());

    for (int i = 0; i < 24; ++i)
        clip.addEntry(QString(16000, QLatin1Char('a' + i % 26)), 0);
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.set());
        EXPECT_FALSE(storage.saveClipList());
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, QStringLiteral("Clip-List Overload"));
    EXPECT_FALSE(storage.savesPending()) << "a full disk is no lock that goes away by itself";
    EXPECT_EQ(clip.rows(), 26) << "the lists in memory are kept";

    OtherWriter other(dir.file("Lumarick.sqlite3"));
    EXPECT_EQ(other.scalar("PRAGMA integrity_check"), "ok");
    // What the store holds is a list as some save left it: never a half-written value.
    for (int n = 0; n <= 24; ++n) {
        const std::optional<QString> text = stored("ClipEntry", n);
        ASSERT_TRUE(text) << n;
        EXPECT_TRUE(text->isEmpty() || text->startsWith(QStringLiteral("kept")) || text->size() == 16000)
            << n;
    }

    ASSERT_TRUE(storage.saveClipList());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(other.scalar("PRAGMA integrity_check"), "ok");
    const QStringList before = rowsOf(clip);
    clip.removeAll();
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), before.mid(0, 25));
}

// Set in the run of this binary that FullDiskOnTmpfs starts with $TMPDIR on a small tmpfs.
constexpr const char* kOnTmpfs = "LUMARICK_TEST_ON_TMPFS";

TEST_F(FullDiskTest, OnAFullTmpfsTheSaveGivesTheOverloadAndPassesWithRoomAgain)
{
    if (!std::getenv(kOnTmpfs))
        GTEST_SKIP() << "run by FullDiskOnTmpfs.TheStoreOnARealFullFileSystem, with the store on a tmpfs";
    for (const char* text : {"kept 1", "kept 0"})
        clip.addEntry(QLatin1String(text), 0);
    ASSERT_TRUE(storage.saveClipList());

    // Another file takes all the room there is left.
    const std::string filler = dir.file("filler");
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    for (int i = 0; i < 24; ++i)
        clip.addEntry(QString(16000, QLatin1Char('a' + i % 26)), 0);
    EXPECT_FALSE(storage.saveClipList());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, QStringLiteral("Clip-List Overload"));
    EXPECT_EQ(clip.rows(), 26) << "the lists in memory are kept";

    std::remove(filler.c_str());
    OtherWriter other(dir.file("Lumarick.sqlite3"));
    EXPECT_EQ(other.scalar("PRAGMA integrity_check"), "ok");
    ASSERT_TRUE(storage.saveClipList());
    EXPECT_EQ(messages.size(), 1);
    const QStringList before = rowsOf(clip);
    clip.removeAll();
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), before.mid(0, 25));
}

// Runs the case above in a mount namespace of its own, with a 1 MB tmpfs as $TMPDIR: the mount ends
// with that namespace, nothing is left mounted whatever happens. Needs the right to mount (root).
TEST(FullDiskOnTmpfs, TheStoreOnARealFullFileSystem)
{
    if (std::getenv(kOnTmpfs))
        GTEST_SKIP() << "the run inside the namespace";
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace of our own here";
    TempDir mountPoint;
    ASSERT_TRUE(mountPoint.valid());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command =
        std::string("unshare --mount --propagation private sh -c '") +
        "mount -t tmpfs -o size=1m,mode=700 lumarick-test \"$0\" || exit 77; TMPDIR=\"$0\" " + kOnTmpfs +
        "=1 exec \"$1\" --gtest_filter=FullDiskTest.OnAFullTmpfs*' '" + mountPoint.path().string() + "' '" +
        self + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;

    std::ifstream mounts("/proc/self/mountinfo");
    const std::string all((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find(mountPoint.path().string()), std::string::npos) << "the tmpfs is still mounted";
}

} // namespace
} // namespace lumarick::test
