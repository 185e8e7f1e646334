// The store file is deleted or replaced while the program runs. Saves must reach the file that
// the path names now, not the deleted one (whose content vanishes at exit), and a file that is
// no store must never be written.
#include "ListsFixture.h"

#include <cstdio>

namespace lumarick::test {
namespace {

class StoreFileGoneTest : public ListsFixture {
protected:
    std::string file() const { return dir.file("Lumarick.sqlite3"); }

    // The Clip-List as a fresh start of the program would load it.
    QStringList clipAtNextStart() const
    {
        store::SqliteHive fresh(file());
        store::SettingsStore freshStore(fresh, nullptr, "/usr/bin/lumarick");
        Settings freshSettings(freshStore);
        EntryList freshPad, freshClip;
        TodoList freshTodo;
        FakePrompt quiet;
        ListStorage loader(freshSettings, freshPad, freshClip, freshTodo, quiet);
        loader.loadLists();
        return rowsOf(freshClip);
    }
};

TEST_F(StoreFileGoneTest, SavesAfterTheFileWasDeletedReachANewFile)
{
    clip.addEntry(QStringLiteral("before"), 0);
    ASSERT_TRUE(storage.saveClipList());
    ASSERT_EQ(std::remove(file().c_str()), 0);

    clip.addEntry(QStringLiteral("after"), 0);
    EXPECT_TRUE(storage.saveClipList());
    EXPECT_EQ(clipAtNextStart(), QStringList({"after", "before"}));
}

TEST_F(StoreFileGoneTest, SavesAfterTheFileWasReplacedReachTheNewFile)
{
    clip.addEntry(QStringLiteral("before"), 0);
    ASSERT_TRUE(storage.saveClipList());
    const std::string backup = dir.file("backup.sqlite3");
    {
        store::SqliteHive other(backup);
        store::SettingsStore otherStore(other, nullptr, "/usr/bin/lumarick");
        ASSERT_TRUE(otherStore.writeSetting("Intern", "Warning", "1"));
    }
    ASSERT_EQ(std::rename(backup.c_str(), file().c_str()), 0);

    clip.addEntry(QStringLiteral("after"), 0);
    EXPECT_TRUE(storage.saveClipList());
    EXPECT_EQ(clipAtNextStart(), QStringList({"after", "before"}));
    EXPECT_EQ(store.readSetting("Intern", "Warning", "2"), "1") << "the restored settings are read";
}

TEST_F(StoreFileGoneTest, AFileReplacedByOneThatIsNoStoreIsNeverWritten)
{
    const std::string garbage = dir.file("garbage");
    const std::string content(4096, 'g');
    writeWholeFile(garbage, content);
    ASSERT_EQ(std::rename(garbage.c_str(), file().c_str()), 0);

    clip.addEntry(QStringLiteral("after"), 0);
    EXPECT_FALSE(storage.saveClipList());
    EXPECT_TRUE(messages.empty()) << "a store that cannot be opened is no overload";
    EXPECT_EQ(readWholeFile(file()), content);
    EXPECT_EQ(clip.slot(0), QStringLiteral("after"));
}

} // namespace
} // namespace lumarick::test
