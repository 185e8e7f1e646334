// The watcher in real time (its ticks, the changes handed over to it, its saves), in the event loop
// of the unit tier's application object.

#include "FakeClipboard.h"
#include "ListsFixture.h"
#include "lists/ClipboardWatcher.h"
#include "lists/ClipboardWatcherNames.h"

#include <QTest>
#include <QTimer>

namespace lumarick::test {
namespace {

class ClipboardWatcherTimingTest : public ListsFixture {
protected:
    ClipboardWatcherTimingTest() : watcher(settings, clipboard, clip, storage, prompt) {}
    ~ClipboardWatcherTimingTest() override { watcher.stop(); }

    FakeClipboard clipboard;
    ClipboardWatcher watcher;
};

TEST_F(ClipboardWatcherTimingTest, AChangeAfterAFailedReadingIsCheckedAtTheNextTickNotAtTheRetry)
{
    clip.addEntry(QStringLiteral("A"), 0);
    clipboard.failNextReadings();
    const int readsBefore = clipboard.reads;
    watcher.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.reads > readsBefore; }, 5000))
        << "the failing check at the first tick never came";
    // Just after that tick the retry lies a second ahead; the good copy must not wait for it.
    const QTimer* tick = watcher.findChild<QTimer*>(QLatin1String(names::watcher::kTimer));
    ASSERT_TRUE(tick);
    ASSERT_TRUE(tick->isActive());
    EXPECT_GT(tick->remainingTime(), ClipboardWatcher::kIntervalMs) << "the retry waits longer than a tick";
    clipboard.copy(QStringLiteral("good"));
    ASSERT_TRUE(tick->isActive());
    EXPECT_LE(tick->remainingTime(), ClipboardWatcher::kIntervalMs) << "the change waits for the retry";
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip.slot(0) == QStringLiteral("good"); }, 5000));

    // The same silent owner, unchanged, is asked again less often than every tick.
    clipboard.failNextReadings();
    QTest::qWait(ClipboardWatcher::kIntervalMs * 2);
    const int failing = clipboard.reads;
    QTest::qWait(ClipboardWatcher::kRetryMs * 2);
    EXPECT_LE(clipboard.reads - failing, 3) << "no check at every tick for an unchanged failing owner";
}

// A clipboard that hands over each change, as the platform readers do.
class HandedOverChangesTest : public ClipboardWatcherTimingTest {
protected:
    HandedOverChangesTest() { clipboard.delivering = true; }
    // Every change handed over so far has been checked, and no save waits.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard.hasNews(); }, 5000))
            << "a change handed over was never checked";
        QTest::qWait(ClipboardWatcher::kSaveSpacingMs * 2);
    }
    QStringList storedRows()
    {
        QStringList rows;
        for (int n = 0; n < clip.rows(); ++n)
            rows << stored("ClipEntry", n).value_or(QStringLiteral("<missing>"));
        return rows;
    }
};

TEST_F(HandedOverChangesTest, EachChangeIsCheckedInOrderAroundOurOwnWriteAndASkippedOne)
{
    clip.addEntry(QStringLiteral("A"), 0);
    watcher.start();
    // A user name and a password taken from two buttons in one breath, then an owner that was gone
    // before it could be asked: its change must not be taken for a copy of what stood before.
    clipboard.copy(QStringLiteral("user"));
    clipboard.copy(QStringLiteral("pass"));
    clipboard.skippedChange();
    settle();
    EXPECT_EQ(rowsOf(clip), QStringList({"pass", "user", "A"}));
    EXPECT_EQ(clipboard.reads, 0) << "a change was looked up instead of taken as handed over";

    // Our own write in between (a double-click in slide mode on "A"), then another program's copy.
    watcher.stop();
    write(QStringLiteral("Intern"), QStringLiteral("Insert"), QStringLiteral("2"));
    clipboard.setText(QStringLiteral("A"));
    clip.deleteEntry(2);
    watcher.checkClipboard();
    watcher.start();
    clipboard.copy(QStringLiteral("other"));
    settle();
    EXPECT_EQ(rowsOf(clip), QStringList({"other", "A", "pass", "user"}));
    EXPECT_EQ(storedRows(), rowsOf(clip));

    // A stopped watcher checks nothing; what came meanwhile is checked once it runs again.
    watcher.stop();
    clipboard.copy(QStringLiteral("while stopped"));
    QTest::qWait(ClipboardWatcher::kSaveSpacingMs * 2);
    EXPECT_EQ(clip.slot(0), QStringLiteral("other"));
    watcher.start();
    settle();
    EXPECT_EQ(rowsOf(clip), QStringList({"while stopped", "other", "A", "pass", "user"}));
}

// The Clip tab's box puts its text on the clipboard and on top at every key, the watcher standing
// aside; keys come faster than the watcher's turns on a busy machine. Only the text our last write
// left is news: each key's text taken in later would stand as a row of its own and come back into
// the box under the user's typing.
TEST_F(HandedOverChangesTest, OurOwnWritesInQuickSuccessionCountAsTheLastOnly)
{
    clip.addEntry(QStringLiteral("older"), 0);
    clip.addEntry(QStringLiteral("top"), 0);
    watcher.start();
    const QString typed = QStringLiteral("Xabcdef");
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        watcher.stop();
        clipboard.setText(typed.left(n));
        clip.replaceTop(typed.left(n));
        watcher.start();
        if (n == 3)
            clipboard.copy(QStringLiteral("another program's")); // a real copy in between stays
    }
    settle();
    EXPECT_EQ(rowsOf(clip), QStringList({"Xabcdef", "another program's", "older"}));

    // A write of ours that the tab did not put on top yet (the Pad's, say) is taken in as a copy.
    clipboard.setText(QStringLiteral("from the Pad"));
    settle();
    EXPECT_EQ(rowsOf(clip), QStringList({"from the Pad", "Xabcdef", "another program's", "older"}));
}

TEST_F(HandedOverChangesTest, ABurstKeepsTheNewestUpToTheMaximumAndIsSavedInFewTransactions)
{
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("4"));
    watcher.start();
    const int commitsBefore = hive.commits;
    QStringList copied;
    for (int i = 1; i <= 30; ++i) {
        copied.prepend(QStringLiteral("copy %1").arg(i));
        clipboard.copy(copied.first());
    }
    settle();
    EXPECT_EQ(rowsOf(clip), copied.mid(0, 5));
    EXPECT_EQ(storedRows(), copied.mid(0, 5));
    // The first check saves at once, the rest of the burst together once the spacing has passed (a
    // slow machine may need a pass more for the checks, and so a save more).
    EXPECT_GE(hive.commits - commitsBefore, 2);
    EXPECT_LE(hive.commits - commitsBefore, 3);
}

TEST_F(HandedOverChangesTest, TheEndChecksWhatCameAndSavesWithoutTheLongTextMessage)
{
    write(QStringLiteral("Intern"), QStringLiteral("Warning"), QStringLiteral("1"));
    clip.addEntry(QStringLiteral("A"), 0);
    watcher.start();
    clipboard.copy(QStringLiteral("first"));
    const QString huge(20000, QLatin1Char('h'));
    clipboard.copy(huge); // the end comes before the event loop has looked
    watcher.catchUp();
    EXPECT_EQ(rowsOf(clip), QStringList({huge.left(16362), "first", "A"}));
    EXPECT_EQ(storedRows(), rowsOf(clip)) << "a save still waited";
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace lumarick::test
