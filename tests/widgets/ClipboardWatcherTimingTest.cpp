// The watcher's ticks in real time, which needs the event loop of the widget tier.

#include "TestShell.h"
#include "lists/ClipboardWatcher.h"
#include "unit/FakeClipboard.h"
#include "unit/ListsFixture.h"

#include <QTest>
#include <QTimer>

namespace lumarick::test {
namespace {

class ClipboardWatcherTimingTest : public ListsFixture {
protected:
    ClipboardWatcherTimingTest()
        : watcher(settings, clipboard, clip, storage, [](const QString&, int, const QString&) { return 1; })
    {
    }
    ~ClipboardWatcherTimingTest() override { watcher.stop(); }

    FakeClipboard clipboard;
    ClipboardWatcher watcher;
};

TEST_F(ClipboardWatcherTimingTest, AChangeAfterAFailedReadingIsCheckedAtTheNextTickNotAtTheRetry)
{
    clip.AddEntry(QStringLiteral("A"), 0);
    clipboard.failNextReadings();
    const int readsBefore = clipboard.reads;
    watcher.start();
    WAIT_TRUE(clipboard.reads > readsBefore); // the failing check at the first tick
    // Just after that tick the retry lies a second ahead; the good copy must not wait for it.
    const QTimer* tick = watcher.findChild<QTimer*>(QStringLiteral("Timer1"));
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

} // namespace
} // namespace lumarick::test
