// The store's file system runs full (here: a file size limit, which fails writes as a full disk
// does): the save reports the overload, the store stays sound, and saves work again once there
// is room.
#include "ListsFixture.h"
#include "OtherWriter.h"

#include <csignal>
#include <sys/resource.h>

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
        clip.AddEntry(QLatin1String(text), 0);
    ASSERT_TRUE(storage.AktualisiereCle2());

    for (int i = 0; i < 24; ++i)
        clip.AddEntry(QString(16000, QLatin1Char('a' + i % 26)), 0);
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.set());
        EXPECT_FALSE(storage.AktualisiereCle2());
    }
    ASSERT_EQ(messages.size(), 1u);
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

    ASSERT_TRUE(storage.AktualisiereCle2());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(other.scalar("PRAGMA integrity_check"), "ok");
    const QStringList before = rowsOf(clip);
    clip.removeAll();
    storage.GetClesAndLists();
    EXPECT_EQ(rowsOf(clip), before.mid(0, 25));
}

} // namespace
} // namespace lumarick::test
