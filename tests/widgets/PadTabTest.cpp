/*
 * Drives the Pad tab's text box, list and buttons, and checks after each action the rows, the
 * stored PermEntry values and the word on the length line. Text travels from the box to the top of
 * the list through Add or Update, back into the box when a row is selected, and on to the
 * clipboard through Insert, from where the watcher takes it into the Clip-List. Seeded rows and
 * settings are stored before startOnPad(), and prompt answers are queued before the action that
 * asks. Rows count from 0 at the top, and rows() joins them with spaces.
 */
#include "ListTabsFixture.h"
#include "core/Prompt.h"
#include "lists/PadTabNames.h"

namespace lumarick::test {
namespace {

namespace pad = names::pad;

// Adds to the shared list fixture the Pad tab as the current page and short ways to the two texts
// that tell the tab's state.
class PadTabTest : public ListTabsFixture {
protected:
    // start() has to come first: tabs and lists are used right after it.
    void startOnPad()
    {
        start();
        tabs->setCurrentWidget(lists->padTab());
    }
    // The add button's text tells the mode: "Update" while the box edits the current row, "Add"
    // when its text would become a new entry.
    QString caption() { return padTab().addButton()->text(); }
    // Either "L: " with a length or the word for the last action, such as "Added".
    QString word() { return padTab().lengthLine()->caption(); }
};

TEST_F(PadTabTest, AddPutsTheTextOnTopAndAnEqualEntryMovesThere)
{
    seedPad({"x", "y"});
    startOnPad();
    EXPECT_EQ(caption(), QStringLiteral("Add"));
    // With no text in the box there is nothing to add or to insert, so both buttons are off.
    EXPECT_FALSE(button(pad::kAddButton)->isEnabled());
    EXPECT_FALSE(button(pad::kInsertButton)->isEnabled());

    padTab().setPadText(QStringLiteral("new"));
    EXPECT_TRUE(button(pad::kAddButton)->isEnabled());
    EXPECT_TRUE(button(pad::kInsertButton)->isEnabled());
    QTest::mouseClick(button(pad::kAddButton), Qt::LeftButton);
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("new x y"));
    EXPECT_EQ(padTab().padText(), QString());
    // The focus moves only when events are handled. The word is read after the wait because the
    // move must not replace it with a length.
    WAIT_TRUE(padTab().padTextBox()->hasFocus());
    EXPECT_EQ(word(), QStringLiteral("Added")) << "kept through the focus move";
    EXPECT_EQ(storedEntry("PermEntry", 0), QStringLiteral("new"));
    // Three rows of the 25 allowed when the test sets no other maximum.
    EXPECT_EQ(padTab().lengthLine()->tooltip(),
              QStringLiteral("Length of Pad Text (Added). Pad-List Entries: 3/25."));

    // "y" is the last of three rows. It moves up instead of being added twice, so the list still
    // has three.
    padTab().setPadText(QStringLiteral("y"));
    padTab().onAddClicked();
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("y new x"));
    EXPECT_TRUE(shell.prompt.calls.isEmpty());
}

TEST_F(PadTabTest, ClickingARowLoadsItAndUpdateReplacesItOnTop)
{
    seedPad({"a", "b", "c", "d", "e"});
    startOnPad();
    // The fourth row, "d".
    click(padTab().list(), 3);
    EXPECT_EQ(padTab().padText(), QStringLiteral("d"));
    EXPECT_EQ(caption(), QStringLiteral("Update"));
    EXPECT_EQ(word(), QStringLiteral("L: 1"));

    padTab().padTextBox()->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(padTab().padTextBox()->hasFocus());
    // Typing then appends, so "d" becomes "dee" whatever place the cursor had.
    padTab().padTextBox()->moveCursor(QTextCursor::End);
    QTest::keyClicks(padTab().padTextBox(), QStringLiteral("ee"));
    EXPECT_EQ(caption(), QStringLiteral("Update"));
    QTest::mouseClick(button(pad::kAddButton), Qt::LeftButton);
    // "d" is gone from its row and its new text is on top; the other rows keep their order.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("dee a b c e"));
    EXPECT_EQ(word(), QStringLiteral("Updated"));
    WAIT_EQ(caption(), QStringLiteral("Add"));

    // An update to the text of another entry leaves one entry with it, on top.
    click(padTab().list(), 1);
    // The current row is "a" in "dee a b c e". Its new text equals the last row, so both old rows
    // go and one "e" comes on top: five rows become four.
    padTab().setPadText(QStringLiteral("e"));
    padTab().onAddClicked();
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("e dee b c"));
}

TEST_F(PadTabTest, AFullListAsksBeforeTheOldestEntryGoes)
{
    // Three rows are seeded against a maximum of two. The surplus row is kept at the start, and
    // the limit matters only when something is added.
    setting(store::keys::padListMaximum, QStringLiteral("2"));
    seedPad({"a", "b", "c"});
    startOnPad();
    shell.prompt.answers = {Prompt::Answer::No};
    padTab().setPadText(QStringLiteral("new"));
    padTab().onAddClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("Too many Pad-List Entries"));
    EXPECT_EQ(shell.prompt.calls[0].text,
              QStringLiteral(
                  "Sorry, but you have reached the maximum number of Pad-List Entries. You have to delete "
                  "some Entries or increase the maximum number of Entries before you proceed. Would you "
                  "like to delete the oldest Entry now?"));
    // After No the list is untouched: nothing was removed and nothing added.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("a b c"));
    EXPECT_EQ(padTab().padText(), QStringLiteral("new")) << "No leaves the Pad text as it was";

    shell.prompt.answers = {Prompt::Answer::Yes};
    padTab().onAddClicked();
    // Yes removes just the bottom row, "c", before "new" goes on top. The list stays at three
    // rows, still above the maximum.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("new a b"));
    EXPECT_EQ(storedEntry("PermEntry", 2), QStringLiteral("b"));

    // Updating an entry of a full list removes it first: nothing is asked.
    click(padTab().list(), 2);
    padTab().setPadText(QStringLiteral("b2"));
    padTab().onAddClicked();
    // Still the two questions from the No and the Yes above.
    EXPECT_EQ(shell.prompt.calls.size(), 2);
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("b2 new a"));
}

TEST_F(PadTabTest, InsertPutsThePadTextOnTheClipboardAndLastSortMovesItUp)
{
    // "1" moves the inserted row to the top, "2" leaves the order alone. The clipboard gets the
    // text either way.
    const struct {
        const char* lastSort;
        const char* after;
    } cases[] = {{"1", "c a b"}, {"2", "a b c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastSort);
        // Each round seeds the list anew and starts again, as the round before may have changed
        // the order.
        seedPad({"a", "b", "c"});
        setting(store::keys::padEntryToTopWhenCopied, QLatin1String(c.lastSort));
        startOnPad();
        click(padTab().list(), 2);
        QTest::mouseClick(button(pad::kInsertButton), Qt::LeftButton);
        EXPECT_EQ(clipboardText(), QStringLiteral("c"));
        EXPECT_EQ(rows(lists->pad()), QLatin1String(c.after));
        EXPECT_EQ(word(), QStringLiteral("Inserted"));
        // The first letter of the expected order is the top row, so this checks that the store
        // follows the list: "c" for the first case, "a" for the second.
        EXPECT_EQ(storedEntry("PermEntry", 0), QLatin1String(c.after).left(1));
        // The watcher makes it the top Clip-List entry.
        WAIT_EQ(lists->clip().slot(0), QStringLiteral("c"));
    }
}

TEST_F(PadTabTest, ADoubleClickInsertsTheEntryAndMovesItUp)
{
    seedPad({"a", "b", "c"});
    startOnPad();
    doubleClick(padTab().list(), 1);
    EXPECT_EQ(clipboardText(), QStringLiteral("b"));
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("b a c"));
    // The moved entry stays current in its new place, unlike after the Insert button, which leaves
    // no current row.
    EXPECT_EQ(padTab().list()->currentRow(), 0);
    EXPECT_EQ(padTab().padText(), QStringLiteral("b"));
    EXPECT_EQ(word(), QStringLiteral("Inserted"));
    EXPECT_EQ(storedEntry("PermEntry", 0), QStringLiteral("b"));
}

TEST_F(PadTabTest, GetAndClearFillAndEmptyThePadText)
{
    startOnPad();
    QGuiApplication::clipboard()->setText(QString(20000, QLatin1Char('g')));
    QTest::mouseClick(button(pad::kGetButton), Qt::LeftButton);
    // A text longer than the box allows is cut to 16362 characters, not refused.
    EXPECT_EQ(padTab().padText().size(), 16362);
    EXPECT_EQ(word(), QStringLiteral("Got Entry"));
    // Text from the clipboard belongs to no row, so it would become a new entry.
    EXPECT_EQ(caption(), QStringLiteral("Add"));
    EXPECT_TRUE(button(pad::kAddButton)->isEnabled());

    QTest::mouseClick(button(pad::kClearButton), Qt::LeftButton);
    EXPECT_EQ(padTab().padText(), QString());
    EXPECT_FALSE(button(pad::kAddButton)->isEnabled());
    EXPECT_FALSE(button(pad::kInsertButton)->isEnabled());
    WAIT_TRUE(padTab().padTextBox()->hasFocus());
    EXPECT_EQ(word(), QStringLiteral("Cleared"));

    QGuiApplication::clipboard()->clear();
    // Getting from an empty clipboard leaves the box empty and Add disabled, yet the word still
    // reports the action.
    padTab().onGetClicked();
    EXPECT_EQ(padTab().padText(), QString());
    EXPECT_FALSE(button(pad::kAddButton)->isEnabled());
    EXPECT_EQ(word(), QStringLiteral("Got Entry"));
}

TEST_F(PadTabTest, DeleteRemovesTheSelectedEntriesOrAfterTheQuestionAll)
{
    seedPad({"a", "b", "c", "d"});
    startOnPad();
    // Rows "b" and "d". With several rows selected the box shows none of them, and the length line
    // gives their sum: 1 + 1 = 2.
    select(padTab().list(), {1, 3});
    EXPECT_EQ(padTab().padText(), QString()) << "several rows selected";
    EXPECT_EQ(caption(), QStringLiteral("Add"));
    EXPECT_EQ(word(), QStringLiteral("L: 2"));
    // Rows are selected, so they are deleted without a question.
    padTab().onDeleteClicked();
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("a c"));
    EXPECT_EQ(word(), QStringLiteral("Deleted"));
    EXPECT_EQ(storedEntry("PermEntry", 1), QStringLiteral("c"));
    // "c" moved from slot 2 to slot 1, and the slot it left must be cleared, or the entry would
    // come back twice at the next start.
    EXPECT_EQ(storedEntry("PermEntry", 2), QStringLiteral("<none>"));

    shell.prompt.answers = {Prompt::Answer::No};
    // The deletion left no row selected, so this call means the whole list and has to ask first.
    padTab().onDeleteClicked();
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("a c"));
    shell.prompt.answers = {Prompt::Answer::Yes};
    padTab().onDeleteClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 2);
    EXPECT_EQ(shell.prompt.calls[1].title, QStringLiteral("No Entries selected"));
    EXPECT_EQ(lists->pad().rows(), 0);
    // Slots 0 to 24 are the 25 of the default maximum; none may keep an old entry.
    for (int n = 0; n <= 24; ++n)
        EXPECT_EQ(storedEntry("PermEntry", n), QStringLiteral("<none>")) << n;
}

TEST_F(PadTabTest, TheFocusLeavesOnlyTheCurrentRowSelected)
{
    seedPad({"a", "bb", "ccc"});
    startOnPad();
    select(padTab().list(), {0, 2});
    // "a" and "ccc": 1 + 3 = 4.
    EXPECT_EQ(word(), QStringLiteral("L: 4"));
    padTab().padTextBox()->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(padTab().padTextBox()->hasFocus());
    // Row 2 was selected last and is the current one. When the list loses the focus, row 0 is
    // dropped from the selection, so the box and Update again refer to a single entry.
    EXPECT_EQ(padTab().list()->selectedRows(), QList<int>{2});
    EXPECT_EQ(caption(), QStringLiteral("Update"));
    EXPECT_EQ(padTab().padText(), QStringLiteral("ccc")) << "Update edits the entry that is shown";
}

// Regression: after Insert moved the current entry to the top, the focus mark stood on a neighbour
// and Update deleted that neighbour.
TEST_F(PadTabTest, UpdateAfterInsertNeverDeletesAnotherEntry)
{
    seedPad({"a", "b", "c", "d", "e"});
    startOnPad();
    click(padTab().list(), 3);
    QTest::mouseClick(button(pad::kInsertButton), Qt::LeftButton);
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("d a b c e"));
    // No row is current after the move, so the text in the box is no longer tied to an entry.
    EXPECT_EQ(padTab().list()->currentRow(), -1);
    padTab().setPadText(QStringLiteral("d2"));
    QTest::mouseClick(button(pad::kAddButton), Qt::LeftButton);
    // "d2" is therefore added as a sixth row. "d" stays, and so do its neighbours.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("d2 d a b c e"));
}

TEST_F(PadTabTest, ADropOnTheListBecomesTheTopEntryAndTheBoxTakesDropsItself)
{
    seedPad({"a", "b"});
    startOnPad();
    // An entry already in the list moves to the top, as with Add.
    drop(padTab().list()->viewport(), QStringLiteral("b"));
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("b a"));
    drop(padTab().list()->viewport(), QStringLiteral("dropped"));
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("dropped b a"));
    EXPECT_EQ(word(), QStringLiteral("Added"));
    EXPECT_EQ(storedEntry("PermEntry", 0), QStringLiteral("dropped"));

    drop(padTab().list()->viewport(), QString());
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("dropped b a")) << "an empty drop adds no empty entry";

    drop(padTab().padTextBox()->viewport(), QString(20000, QLatin1Char('z')));
    EXPECT_EQ(padTab().padText().size(), 16362) << "a long drop into the box is cut at once";
    // A drop into the box changes only the box; the list still has its three rows.
    EXPECT_EQ(lists->pad().rows(), 3);
}

} // namespace
} // namespace lumarick::test

namespace lumarick::test {
namespace {

TEST_F(PadTabTest, ControlsAreNamedReachableInOrderAndNotCutOff)
{
    startOnPad();
    // Disabled buttons are skipped by the Tab key, so the order below can be followed only with
    // text in the box.
    padTab().setPadText(QStringLiteral("enables Insert and Add"));
    EXPECT_EQ(padTab().padTextBox()->accessibleName(), QStringLiteral("Pad text"));
    EXPECT_EQ(padTab().list()->accessibleName(), QStringLiteral("Pad-List"));
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } buttons[] = {
        {pad::kInsertButton, "Insert", "Use the current text as ClipBoard Entry"},
        {pad::kClearButton, "Clear", "Clear the Pad Text field (New Entry)"},
        {pad::kGetButton, "Get", "Get text from the ClipBoard (New Entry)"},
        {pad::kAddButton, "Add", "Add the current text to the Pad-List"},
        {pad::kDeleteButton, "Delete", "Delete the current Pad-List Entry"},
    };
    QWidget* previous = nullptr;
    for (const auto& b : buttons) {
        QPushButton* control = button(b.name);
        ASSERT_NE(control, nullptr) << b.name;
        EXPECT_EQ(control->text(), QLatin1String(b.caption));
        EXPECT_EQ(control->toolTip(), QLatin1String(b.tooltip));
        // The first button has no predecessor to start from.
        if (previous) {
            EXPECT_EQ(nextTabStop(previous), control) << b.name;
        }
        previous = control;
    }
    // From Delete, the last button, Tab leads to the text box and then to the list.
    EXPECT_EQ(nextTabStop(previous), padTab().padTextBox());
    EXPECT_EQ(nextTabStop(padTab().padTextBox()), padTab().list());
    // "Update" is longer than "Add", and "Got Entry" is one of the longer words for the line, so
    // the layout is measured with texts that need more room.
    padTab().addButton()->setText(QStringLiteral("Update"));
    padTab().lengthLine()->setCaption(QStringLiteral("Got Entry"));
    padTab().lengthLine()->showLine();
    // Lets the layout take up the new texts before it is measured.
    QApplication::processEvents();
    expectNothingCutOff(&shell.main());
}

} // namespace
} // namespace lumarick::test
