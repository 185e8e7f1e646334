#include "lists/ClipboardWatcher.h"

#include "FakeClipboard.h"
#include "ListsFixture.h"
#include "core/Prompt.h"

namespace lumarick::test {
namespace {

class ClipboardWatcherTest : public ListsFixture, public ClipboardWatcher::View {
protected:
    ClipboardWatcherTest() : watcher(settings, clipboard, clip, storage, prompt) { watcher.setView(this); }

    void showCurrentEntry(const QString& text) override { shown << text; }
    void showTakenIn() override { ++takenIn; }

    void fill(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            clip.addEntry(QLatin1String(text), clip.rows());
    }
    void copyAndCheck(const QString& text)
    {
        clipboard.copy(text);
        watcher.checkClipboard();
    }

    FakeClipboard clipboard;
    ClipboardWatcher watcher;
    QStringList shown;
    int takenIn = 0;
};

TEST_F(ClipboardWatcherTest, ANewTextGoesOnTopShownAndSaved)
{
    fill({"A", "B"});
    copyAndCheck(QStringLiteral("new"));
    EXPECT_EQ(rowsOf(clip), QStringList({"new", "A", "B"}));
    EXPECT_EQ(shown, QStringList({"new"}));
    EXPECT_EQ(takenIn, 1);
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("new"));
    EXPECT_EQ(stored("ClipEntry", 2), QStringLiteral("B"));
    EXPECT_EQ(stored("ClipEntry", 24), QString());

    // The same text again changes nothing and writes nothing.
    writeEntry("ClipEntry", 0, QStringLiteral("marker"));
    copyAndCheck(QStringLiteral("new"));
    EXPECT_EQ(rowsOf(clip), QStringList({"new", "A", "B"}));
    EXPECT_EQ(takenIn, 1);
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("marker"));
}

TEST_F(ClipboardWatcherTest, ATextAlreadyInTheListMovesToTheTop)
{
    fill({"A", "B", "C", "D", "E"});
    copyAndCheck(QStringLiteral("D"));
    EXPECT_EQ(rowsOf(clip), QStringList({"D", "A", "B", "C", "E"}));
    // Case counts.
    copyAndCheck(QStringLiteral("e"));
    EXPECT_EQ(rowsOf(clip), QStringList({"e", "D", "A", "B", "C", "E"}));
}

TEST_F(ClipboardWatcherTest, AFullListDropsItsOldestEntry)
{
    for (int i = 0; i < 25; ++i)
        clip.addEntry(QStringLiteral("e%1").arg(i), clip.rows());
    copyAndCheck(QStringLiteral("newest"));
    EXPECT_EQ(clip.rows(), 25);
    EXPECT_EQ(clip.slot(0), QStringLiteral("newest"));
    EXPECT_EQ(clip.slot(24), QStringLiteral("e23"));

    // A smaller maximum read at the moment of the check.
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("2"));
    clip.removeAll();
    fill({"A", "B", "C"});
    copyAndCheck(QStringLiteral("X"));
    EXPECT_EQ(rowsOf(clip), QStringList({"X", "A", "B"}));
}

TEST_F(ClipboardWatcherTest, AnEmptiedClipboardGivesAnEmptyTopRowThatTheNextTextReplaces)
{
    for (int i = 0; i < 25; ++i)
        clip.addEntry(QStringLiteral("e%1").arg(i), clip.rows());
    copyAndCheck(QString());
    EXPECT_EQ(clip.rows(), 25);
    EXPECT_EQ(clip.slot(0), QString());
    EXPECT_EQ(clip.slot(1), QStringLiteral("e0"));

    copyAndCheck(QStringLiteral("text"));
    EXPECT_EQ(clip.rows(), 25);
    EXPECT_EQ(clip.slot(0), QStringLiteral("text"));
    EXPECT_EQ(clip.slot(1), QStringLiteral("e0"));
    EXPECT_EQ(clip.findLast(QString()), -1);
}

TEST_F(ClipboardWatcherTest, AnEmptyListTakesTheFirstTextAsItsOnlyRow)
{
    copyAndCheck(QStringLiteral("only"));
    EXPECT_EQ(rowsOf(clip), QStringList({"only"}));
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("only"));
}

TEST_F(ClipboardWatcherTest, ALongTextIsCutAndTheMessageFollowsTheWarningSetting)
{
    const QString huge(20000, QLatin1Char('h'));
    for (const char* warning : {"2", "1"}) {
        SCOPED_TRACE(warning);
        messages.clear();
        clip.removeAll();
        write(QStringLiteral("Intern"), QStringLiteral("Warning"), QLatin1String(warning));
        copyAndCheck(huge);
        EXPECT_EQ(clip.slot(0), huge.left(16362));
        EXPECT_EQ(shown.last(), huge.left(16362));
        EXPECT_EQ(stored("ClipEntry", 0), huge.left(16362));
        if (QLatin1String(warning) == QLatin1String("1")) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].title, QStringLiteral("Lumarick: Entry larger than 16KB"));
            EXPECT_EQ(messages[0].icon, Prompt::Icon::Information);
            EXPECT_EQ(messages[0].buttons, Prompt::Buttons::Ok);
            EXPECT_TRUE(messages[0].text.endsWith(
                QStringLiteral("(You can turn this message off in the \"Settings\" Menu.)")));
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    // The whole text is still on the clipboard; a second look at it takes nothing in again.
    EXPECT_EQ(clipboard.current.text.size(), 20000);
    const int before = takenIn;
    watcher.checkClipboard();
    EXPECT_EQ(takenIn, before);
}

TEST_F(ClipboardWatcherTest, ATableFullToItsLastSlotStillTakesTheNewText)
{
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("100"));
    clip.addEntry(QString(), 0);
    for (int i = 1; i < EntryList::kSlots; ++i)
        clip.addEntry(QStringLiteral("e%1").arg(i), i);
    copyAndCheck(QStringLiteral("new"));
    EXPECT_EQ(clip.rows(), EntryList::kSlots);
    EXPECT_EQ(clip.slot(0), QStringLiteral("new"));
    EXPECT_EQ(clip.slot(1), QStringLiteral("e1"));
}

TEST_F(ClipboardWatcherTest, FailedReadingsAndSecretsAreNotTakenIn)
{
    fill({"A"});
    clipboard.failNextReadings();
    watcher.checkClipboard();
    clipboard.copy(QStringLiteral("hunter2"), /*secret=*/true);
    watcher.checkClipboard();
    EXPECT_EQ(rowsOf(clip), QStringList({"A"}));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(stored("ClipEntry", 0), std::nullopt);

    copyAndCheck(QStringLiteral("public"));
    EXPECT_EQ(rowsOf(clip), QStringList({"public", "A"}));
}

} // namespace
} // namespace lumarick::test
