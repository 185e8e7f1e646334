/*
 * Checks how the Clip-List, Pad-List and To-Do list pass between memory and their numbered slots
 * in the store. A test plants slots with writeEntry() and write(), or fills the lists in memory,
 * then loads or saves and compares both sides through rowsOf() and stored(). A maximum is the
 * highest slot number, so the default of 24 gives 25 slots. stored() tells an empty slot, an empty
 * string, from a slot that is not there, std::nullopt.
 */
#include "ListsFixture.h"
#include "core/Prompt.h"

namespace lumarick::test {
namespace {

using ListStorageTest = ListsFixture;

TEST_F(ListStorageTest, LoadingSkipsEmptySlotsButKeepsAnEmptyCurrentEntry)
{
    writeEntry("PermEntry", 0, QStringLiteral("A"));
    writeEntry("PermEntry", 1, QString());
    writeEntry("PermEntry", 2, QStringLiteral("C"));
    // Slot 0 of the Clip-List is the current entry, so it stays as an empty row, while the missing
    // slot 1 leaves none.
    writeEntry("ClipEntry", 0, QString());
    writeEntry("ClipEntry", 2, QStringLiteral("second"));
    // Slot 0 is missing here, so the task from slot 1 becomes row 0.
    writeEntry("ToDoEntry", 1, QStringLiteral("task"));
    storage.loadLists();
    EXPECT_EQ(rowsOf(pad), QStringList({"A", "C"}));
    EXPECT_EQ(rowsOf(clip), QStringList({"", "second"}));
    ASSERT_EQ(todo.rows(), 1);
    EXPECT_EQ(todo.text(0), QStringLiteral("task"));

    // The next save closes the gap and empties the free slots down to the maximum.
    ASSERT_TRUE(storage.savePadList());
    EXPECT_EQ(stored("PermEntry", 0), QStringLiteral("A"));
    EXPECT_EQ(stored("PermEntry", 1), QStringLiteral("C"));
    for (int n = 2; n <= 24; ++n)
        EXPECT_EQ(stored("PermEntry", n), QString()) << n;
    // Slot 25 lies above the maximum: the save must not create it, not even empty.
    EXPECT_EQ(stored("PermEntry", 25), std::nullopt);
}

TEST_F(ListStorageTest, OnlySlotsUpToTheMaximumAreRead)
{
    for (int n = 0; n <= 30; ++n)
        writeEntry("ClipEntry", n, QStringLiteral("c%1").arg(n));
    storage.loadLists();
    EXPECT_EQ(clip.rows(), 25);

    clip.removeAll();
    // The highest slot is 4, so slots 0 to 4 load and give 5 rows.
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("4"));
    storage.loadLists();
    EXPECT_EQ(clip.rows(), 5);

    // A maximum that is no number means one slot; one beyond the table means the whole table.
    clip.removeAll();
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("many"));
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), QStringList({"c0"}));
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("500"));
    EXPECT_EQ(storage.maximum(store::keys::clipListMaximum), 100);
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("-3"));
    // A negative maximum is raised to 0, which still leaves slot 0.
    EXPECT_EQ(storage.maximum(store::keys::clipListMaximum), 0);
}

TEST_F(ListStorageTest, SavingCutsLongEntriesInTheTableAndKeepsOthersWhole)
{
    // Exactly as long as the longest entry that survives of the 20000 letters below, so an entry
    // at the limit must not lose a character.
    const QString exact(16362, QLatin1Char('e'));
    QString mixed;
    // Each of these characters takes two UTF-16 units, so the text has a size() of 20000, the same
    // as the row of letters that gets cut. It must stay whole, so the cut cannot go by size()
    // alone.
    for (int i = 0; i < 10000; ++i)
        mixed += QString::fromUcs4(U"\U0001F600");
    pad.addEntry(QString(20000, QLatin1Char('p')), 0);
    pad.addEntry(exact, 1);
    pad.addEntry(mixed, 2);
    ASSERT_TRUE(storage.savePadList());
    // The save shortens the entry in the list as well, so memory and store agree afterwards.
    EXPECT_EQ(pad.slot(0).size(), 16362);
    EXPECT_EQ(stored("PermEntry", 0), QString(16362, QLatin1Char('p')));
    EXPECT_EQ(stored("PermEntry", 1), exact);
    EXPECT_EQ(stored("PermEntry", 2), mixed);

    pad.removeAll();
    storage.loadLists();
    EXPECT_EQ(pad.slot(1), exact);
    EXPECT_EQ(pad.slot(2), mixed);
}

TEST_F(ListStorageTest, EntriesComeBackAsTheyWentIn)
{
    // The lengths are given because a search for the terminator would end at the embedded nul; 12
    // counts the trailing one too. The invalid bytes are already replacement characters once
    // fromUtf8() returns, so those are what must come back. The single space must not be taken for
    // an empty slot.
    const QStringList texts = {
        QString::fromUtf16(u"nul\0inside", 10),
        QString::fromUtf16(u"ends in nul\0", 12),
        QString::fromUtf8("invalid \xff\xfe utf-8"),
        QStringLiteral("line\r\nbreaks\rand\ttabs "),
        QStringLiteral(" "),
    };
    // Adding at rows() appends, which keeps the order of texts for the comparison.
    for (const QString& text : texts)
        clip.addEntry(text, clip.rows());
    ASSERT_TRUE(storage.saveClipList());
    clip.removeAll();
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), texts);
}

TEST_F(ListStorageTest, AFailedSlotStopsTheSaveKeepsWhatCameBeforeAndSaysSo)
{
    // Old values in all 25 slots show how far the save got: a slot that still reads "old" was not
    // written.
    for (int n = 0; n <= 24; ++n)
        writeEntry("ClipEntry", n, QStringLiteral("old %1").arg(n));
    for (const char* text : {"a", "b", "c", "d", "e"})
        clip.addEntry(QLatin1String(text), clip.rows());
    // Slots 0 to 2 take the new entries, then slot 3 fails and ends the save.
    refuse(QStringLiteral("ClipEntry3"));

    EXPECT_FALSE(storage.saveClipList());
    EXPECT_EQ(stored("ClipEntry", 0), QStringLiteral("a"));
    EXPECT_EQ(stored("ClipEntry", 2), QStringLiteral("c"));
    EXPECT_EQ(stored("ClipEntry", 3), QStringLiteral("old 3"));
    EXPECT_EQ(stored("ClipEntry", 4), QStringLiteral("old 4"));
    // Slot 24 has no new entry and a full save would empty it, so its old text shows that the
    // clearing of free slots stopped too.
    EXPECT_EQ(stored("ClipEntry", 24), QStringLiteral("old 24"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, QStringLiteral("Clip-List Overload"));
    EXPECT_EQ(messages[0].icon, Prompt::Icon::Critical);
    EXPECT_EQ(messages[0].buttons, Prompt::Buttons::Ok);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral(
        "Sorry, but it seems that Lumarick has stored so many large Entries in the Clip-List")));
    // The failed save leaves the list in memory whole, so a later save can still store it.
    EXPECT_EQ(rowsOf(clip), QStringList({"a", "b", "c", "d", "e"}));

    // The Pad-List has its own message.
    pad.addEntry(QStringLiteral("p"), 0);
    refuse(QStringLiteral("PermEntry0"));
    EXPECT_FALSE(storage.savePadList());
    // The count includes the Clip-List message from above.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].title, QStringLiteral("Pad-List Overload"));
}

// Unlike the other two lists, a slot that fails here neither ends the save nor brings up a
// message.
TEST_F(ListStorageTest, TheTodoListStoresItsMarksAndGoesOnPastFailures)
{
    writeEntry("ToDoEntry", 0, QStringLiteral("upper"));
    write(QStringLiteral("ToDoEntry0"), QStringLiteral("Check"), QStringLiteral("True"));
    writeEntry("ToDoEntry", 1, QStringLiteral("lower"));
    // The mark is compared with case: "True" alone counts as checked, so this task loads
    // unchecked.
    write(QStringLiteral("ToDoEntry1"), QStringLiteral("Check"), QStringLiteral("true"));
    writeEntry("ToDoEntry", 2, QStringLiteral("unmarked"));
    storage.loadLists();
    ASSERT_EQ(todo.rows(), 3);
    EXPECT_TRUE(todo.isChecked(0));
    EXPECT_FALSE(todo.isChecked(1));
    EXPECT_FALSE(todo.isChecked(2));

    todo.setChecked(2, true);
    // The rows move up, so "lower" is now row 0 and the task just marked is row 1.
    todo.removeTask(0);
    refuse(QStringLiteral("ToDoEntry0"));
    storage.saveTodoList();
    EXPECT_TRUE(messages.empty());
    // Slot 0 refused "lower" and keeps its old text, while slot 1 still gets the next task and its
    // mark.
    EXPECT_EQ(stored("ToDoEntry", 0), QStringLiteral("upper"));
    EXPECT_EQ(stored("ToDoEntry", 1), QStringLiteral("unmarked"));
    EXPECT_EQ(stored("ToDoEntry", 1, "Check"), QStringLiteral("True"));
    EXPECT_EQ(stored("ToDoEntry", 2), QString());
    // Free slots lose their mark along with their text; otherwise a stale "True" could stick to a
    // later task.
    EXPECT_EQ(stored("ToDoEntry", 2, "Check"), QString());
    EXPECT_EQ(stored("ToDoEntry", 24, "Check"), QString());
}

TEST_F(ListStorageTest, NewMaximaDropTheSectionsAboveThemAndReload)
{
    for (int n = 0; n <= 24; ++n) {
        writeEntry("ClipEntry", n, QStringLiteral("clip %1").arg(n));
        writeEntry("PermEntry", n, QStringLiteral("pad %1").arg(n));
        writeEntry("ToDoEntry", n, QStringLiteral("task %1").arg(n));
    }
    // Slots 0 to 9 stay, which makes 10 rows; the 2 below leaves 3 tasks.
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("9"));
    write(QStringLiteral("Intern"), QStringLiteral("ToDoEntriesMax"), QStringLiteral("2"));
    storage.dropAboveMaxima();
    storage.loadLists();

    EXPECT_EQ(stored("ClipEntry", 9), QStringLiteral("clip 9"));
    // Dropped slots are gone from the store, whereas a save merely empties the free slots within
    // the maximum.
    EXPECT_EQ(stored("ClipEntry", 10), std::nullopt);
    EXPECT_EQ(stored("ClipEntry", 24), std::nullopt);
    // No maximum was written for the Pad-List, so the default holds and its 25 slots stay.
    EXPECT_EQ(stored("PermEntry", 24), QStringLiteral("pad 24"));
    EXPECT_EQ(stored("ToDoEntry", 3), std::nullopt);
    EXPECT_EQ(clip.rows(), 10);
    EXPECT_EQ(clip.slot(9), QStringLiteral("clip 9"));
    EXPECT_EQ(pad.rows(), 25);
    EXPECT_EQ(todo.rows(), 3);
    EXPECT_EQ(todo.text(2), QStringLiteral("task 2"));
}

} // namespace
} // namespace lumarick::test
