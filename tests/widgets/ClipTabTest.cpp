/*
 * Drives the clipboard list tab through simulated input and direct handler calls, then checks that
 * the list rows, the text box, the clipboard and the saved entries agree. A typical test fills the
 * lists, calls start(), acts and compares. Rows are compared as one string joined with spaces,
 * where "_" stands for an empty row. Row 0 normally holds the clipboard's text, so actions that
 * pick or enter a text end with that text on top. Effects that come with the watcher's tick or a
 * focus change are awaited with the WAIT macros before dependent checks run.
 */
#include "ListTabsFixture.h"
#include "core/Prompt.h"
#include "lists/ClipTabNames.h"

#include <memory>

namespace lumarick::test {
namespace {

namespace clip = names::clip;

using ClipTabTest = ListTabsFixture;

TEST_F(ClipTabTest, ADoubleClickExchangesOrSlidesPerTheInsertSetting)
{
    // Both cases double-click row 3, "D". With "1" it trades places with the top, so "A" lands in
    // row 3; with "2" it is taken out and put on top, and A, B and C each move down by one.
    const struct {
        const char* insert;
        const char* after;
    } cases[] = {{"1", "D B C A E"}, {"2", "D A B C E"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        seedClip({"A", "B", "C", "D", "E"});
        setting(store::keys::exchangeOnDoubleClick, QLatin1String(c.insert));
        start();
        doubleClick(clipTab().list(), 3);
        EXPECT_EQ(rows(lists->clip()), QLatin1String(c.after));
        EXPECT_EQ(clipboardText(), QStringLiteral("D"));
        EXPECT_EQ(clipTab().currentEntryBox()->text(), QStringLiteral("D"));
        EXPECT_EQ(clipTab().list()->selectedRows(), QList<int>{0});
        EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("L: 1"));
        EXPECT_TRUE(
            clipTab().lengthLine()->tooltip().contains(QStringLiteral("Lumarick List Entries: 5/25.")));
        EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("D"));
        // Row n of a list of one-letter entries starts at character 2 * n, so mid(6, 1) reads row
        // 3: "A" after the exchange, "C" after the slide. This checks that the displaced row was
        // saved too, not just the new top.
        EXPECT_EQ(storedEntry("ClipEntry", 3), QLatin1String(c.after).mid(6, 1));
        EXPECT_TRUE(lists->watcher().isActive());
    }
}

TEST_F(ClipTabTest, ADoubleClickUnderAnEmptyTopMovesTheRowUpAndOneRowDoesNothing)
{
    // An empty top is dropped instead of being exchanged or pushed down, so both settings must
    // give the same two rows. An exchange that kept it would give "C B _", a slide "C _ B".
    for (const char* insert : {"1", "2"}) {
        SCOPED_TRACE(insert);
        seedClip({"A", "B", "C"});
        setting(store::keys::exchangeOnDoubleClick, QLatin1String(insert));
        start();
        clipTab().onClearClicked();
        EXPECT_EQ(rows(lists->clip()), QStringLiteral("_ B C"));
        doubleClick(clipTab().list(), 2);
        EXPECT_EQ(rows(lists->clip()), QStringLiteral("C B"));
        EXPECT_EQ(clipboardText(), QStringLiteral("C"));
    }

    // With a single row, the double-clicked row is already the top. The list has to stay as it is,
    // and the watcher must still be running afterwards.
    seedClip({"only"});
    start();
    doubleClick(clipTab().list(), 0);
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("only"));
    EXPECT_TRUE(lists->watcher().isActive());
}

TEST_F(ClipTabTest, DeleteEntryRemovesTheSelectedRowsAndClearsASelectedTop)
{
    seedClip({"A", "B", "C", "D", "E"});
    start();
    // Puts a known text on the clipboard, so that the empty clipboard expected below is the work
    // of the deletion.
    clipboard->setText(QStringLiteral("A"));
    select(clipTab().list(), {0, 2, 4});
    QTest::mouseClick(button(clip::kDeleteButton), Qt::LeftButton);
    // Rows 2 and 4 vanish, but the selected top is emptied and keeps its place: five rows become
    // three, "_ B D". The saved entries follow the same numbering, so "B" is entry 1 and entry 3
    // is the first one past the end.
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("_ B D"));
    EXPECT_EQ(clipboardText(), QString());
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("Deleted"));
    EXPECT_TRUE(shell.prompt.calls.isEmpty());
    EXPECT_EQ(storedEntry("ClipEntry", 1), QStringLiteral("B"));
    EXPECT_EQ(storedEntry("ClipEntry", 3), QStringLiteral("<none>"));
}

TEST_F(ClipTabTest, DeleteEntryWithNothingSelectedAsksForAll)
{
    seedClip({"A", "B", "C"});
    start();
    clipboard->setText(QStringLiteral("A"));
    shell.prompt.answers = {Prompt::Answer::No};
    clipTab().onDeleteClicked();
    // Stops the test here if no prompt was recorded, since calls[0] below would then be out of
    // range.
    ASSERT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("No Entries selected"));
    EXPECT_EQ(
        shell.prompt.calls[0].text,
        QStringLiteral("You haven't selected any Entries to delete. Do you want to delete ALL Entries?"));
    EXPECT_EQ(shell.prompt.calls[0].icon, Prompt::Icon::Information);
    EXPECT_EQ(shell.prompt.calls[0].buttons, Prompt::Buttons::YesNo);
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("A B C"));

    shell.prompt.answers = {Prompt::Answer::Yes};
    clipTab().onDeleteClicked();
    // Deleting everything leaves no row at all, unlike deleting a selected top, which leaves an
    // empty row in its place.
    EXPECT_EQ(lists->clip().rows(), 0);
    EXPECT_EQ(clipboardText(), QString());
    EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("<none>"));

    // A Clear Board then gives one empty row; the next copied text is the only row, saved at once.
    clipTab().clearBoard();
    EXPECT_EQ(lists->clip().rows(), 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("fresh"));
    // The new text fills the empty row instead of pushing it down; otherwise the result would be
    // "fresh _".
    WAIT_EQ(rows(lists->clip()), QStringLiteral("fresh"));
    EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("fresh"));
}

TEST_F(ClipTabTest, AddToPadMovesAnEqualPadEntryUpAndAsksWhenThePadIsFull)
{
    seedClip({"A", "B", "C"});
    seedPad({"x", "B", "y"});
    start();

    select(clipTab().list(), {0, 1});
    EXPECT_FALSE(button(clip::kAddToPadButton)->isEnabled()) << "two rows selected";
    click(clipTab().list(), 1);
    ASSERT_TRUE(button(clip::kAddToPadButton)->isEnabled());
    QTest::mouseClick(button(clip::kAddToPadButton), Qt::LeftButton);
    // "B" is already in the pad at row 1, so it moves to the top without a second copy and the row
    // count stays at three. No prompt is expected for this.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("B x y"));
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("Added"));
    EXPECT_EQ(storedEntry("PermEntry", 0), QStringLiteral("B"));

    // The limit is changed after start() and must count at the next add. The pad already holds
    // three rows against a maximum of two, so adding "C", which it lacks, has to ask first.
    setting(store::keys::padListMaximum, QStringLiteral("2"));
    shell.prompt.answers = {Prompt::Answer::No};
    click(clipTab().list(), 2);
    clipTab().onAddToPadClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("Too many Pad-List Entries"));
    EXPECT_EQ(shell.prompt.calls[0].icon, Prompt::Icon::Information);
    EXPECT_EQ(shell.prompt.calls[0].buttons, Prompt::Buttons::YesNo);
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("B x y"));

    shell.prompt.answers = {Prompt::Answer::Yes};
    click(clipTab().list(), 2);
    clipTab().onAddToPadClicked();
    // Agreeing puts "C" on top and drops the last row, "y". One row goes for one added, so the pad
    // stays at three rows and is not trimmed down to the maximum of two.
    EXPECT_EQ(rows(lists->pad()), QStringLiteral("C B x"));
    EXPECT_EQ(storedEntry("PermEntry", 0), QStringLiteral("C"));
}

// Pins the two refusals and their order: the first call finds no row chosen, the second, after a
// click on the empty row 0, finds a row without text. Neither may add anything to the pad.
TEST_F(ClipTabTest, AddToPadNeedsACurrentRowWithText)
{
    seedClip({"", "B"});
    start();
    clipTab().onAddToPadClicked();
    click(clipTab().list(), 0);
    clipTab().onAddToPadClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 2);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("No Entries selected"));
    EXPECT_EQ(shell.prompt.calls[0].text, QStringLiteral("You haven't selected any Entries to add."));
    EXPECT_EQ(shell.prompt.calls[1].title, QStringLiteral("No Data"));
    EXPECT_EQ(shell.prompt.calls[1].text,
              QStringLiteral("The entry you've selected doesn't contain any data."));
    EXPECT_EQ(lists->pad().rows(), 0);
}

TEST_F(ClipTabTest, TypingRewritesClipboardAndTopAtEachKeyAndLeavingSaves)
{
    seedClip({"ab", "x", "abc"});
    start();
    EntryTextEdit* box = clipTab().currentEntryBox();
    box->setFocus(Qt::MouseFocusReason);
    // The box must really have the focus first, because the later move to the list counts as
    // leaving it only then.
    WAIT_TRUE(box->hasFocus());
    // Puts the cursor behind "ab", so that the typed key makes "abc", the same text as row 2.
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_C);
    EXPECT_EQ(clipboardText(), QStringLiteral("abc"));
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("abc x abc")) << "duplicates wait for the box to be left";
    EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("ab")) << "saving waits for the box to be left";
    QTest::keyClick(box, Qt::Key_D);
    EXPECT_EQ(clipboardText(), QStringLiteral("abcd"));
    EXPECT_EQ(lists->clip().slot(0), QStringLiteral("abcd"));
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("L: 4"));
    QTest::keyClick(box, Qt::Key_Backspace);

    clipTab().list()->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(clipTab().list()->hasFocus());
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("abc x"));
    EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("abc"));
    EXPECT_EQ(storedEntry("ClipEntry", 1), QStringLiteral("x"));
    EXPECT_EQ(storedEntry("ClipEntry", 2), QStringLiteral("<none>"));
}

TEST_F(ClipTabTest, ClearBoardKeepsItsWordThroughTheFocusMove)
{
    seedClip({"A", "B"});
    start();
    clipboard->setText(QStringLiteral("A"));
    QTest::mouseClick(button(clip::kClearBoardButton), Qt::LeftButton);
    WAIT_TRUE(clipTab().currentEntryBox()->hasFocus());
    // The click clears the top and also sends the focus to the box. The caption must still be
    // "Cleared" once that focus has arrived, not a length caption, and statusHold must be false
    // again by then.
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("Cleared"));
    EXPECT_TRUE(clipTab().lengthLine()->isShown());
    EXPECT_FALSE(lists->statusHold);
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("_ B"));
    EXPECT_EQ(clipboardText(), QString());
    // The empty top still takes up entry 0 in the saved list: "B" stays at entry 1 instead of
    // moving up.
    EXPECT_EQ(storedEntry("ClipEntry", 0), QStringLiteral("<none>"));
    EXPECT_EQ(storedEntry("ClipEntry", 1), QStringLiteral("B"));
    EXPECT_FALSE(shell.main().isHidden()) << "\"Minimize\" is \"2\" by default";

    // With "Minimize" "1" the window goes as well.
    setting(store::keys::minimiseOnClipChange, QStringLiteral("1"));
    clipTab().clearBoard();
    EXPECT_TRUE(shell.main().isHidden());
}

TEST_F(ClipTabTest, TheWatcherTakesANewClipboardTextInAtItsNextTick)
{
    seedClip({"A"});
    start();
    QGuiApplication::clipboard()->setText(QString(20000, QLatin1Char('w')));
    WAIT_EQ(lists->clip().rows(), 2);
    // The row and the box take at most 16362 characters, so 3638 of the 20000 are cut there while
    // the clipboard keeps them all. Writing the box back to the clipboard would therefore lose
    // text, which the rest of this test guards against.
    EXPECT_EQ(lists->clip().slot(0).size(), 16362);
    EXPECT_EQ(clipTab().currentEntryBox()->text().size(), 16362);
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("L: 16362"));
    EXPECT_EQ(clipboardText().size(), 20000) << "the clipboard itself keeps the whole text";

    // Giving the box the focus is only a look: the clipboard keeps the whole text.
    QTest::mouseClick(clipTab().currentEntryBox()->viewport(), Qt::LeftButton);
    WAIT_TRUE(clipTab().currentEntryBox()->hasFocus());
    EXPECT_EQ(clipboardText().size(), 20000);
    // Ctrl+Home is a key press that moves the cursor without changing the text, so it must not
    // trigger the rewrite that typing does.
    QTest::keyClick(clipTab().currentEntryBox(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(clipboardText().size(), 20000);
}

TEST_F(ClipTabTest, TheWatcherRemovingASelectedRowRunsNoSelectionHandler)
{
    seedClip({"a", "bb", "ccc"});
    start();
    select(clipTab().list(), {1, 2});
    EXPECT_FALSE(button(clip::kAddToPadButton)->isEnabled()) << "two rows selected";
    // A selection change shows this line, so hiding it first turns it into a detector: if it is
    // visible later, the handler ran.
    clipTab().lengthLine()->hideLine();
    // A copy of the selected third row: the watcher moves it up, the second row stays selected.
    QGuiApplication::clipboard()->setText(QStringLiteral("ccc"));
    WAIT_EQ(rows(lists->clip()), QStringLiteral("ccc a bb"));
    EXPECT_FALSE(clipTab().lengthLine()->isShown());
    // Just "bb" is still selected, and a single selected row normally enables this button. That it
    // stays disabled is the second sign that no selection handler ran.
    EXPECT_FALSE(button(clip::kAddToPadButton)->isEnabled());
}

TEST_F(ClipTabTest, ADragOutOfSeveralSelectedRowsOffersThePressedRow)
{
    seedClip({"A", "B", "C"});
    start();
    EntryListView* list = clipTab().list();
    click(list, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(list, 2));
    ASSERT_EQ(list->selectedRows(), QList<int>({0, 2}));
    // The press on a selected row keeps the selection: it may be the start of a drag.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, 2));
    ASSERT_EQ(list->selectedRows(), QList<int>({0, 2}));
    // The caller owns the returned data, hence the unique_ptr. The text must be "C", the pressed
    // row, and not "A", the first selected one.
    std::unique_ptr<QMimeData> offered(list->dragData());
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->text(), QStringLiteral("C"));
    // Ends the press, so the list is not left with a button held down when the test finishes.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, 2));
}

TEST_F(ClipTabTest, DropsOnTheBoxAndTheListBecomeTheNextEntry)
{
    seedClip({"A"});
    start();
    drop(clipTab().list()->viewport(), QStringLiteral("dropped on the list"));
    // Awaits the first drop before the second, so that both become entries of their own, in this
    // order.
    WAIT_EQ(lists->clip().slot(0), QStringLiteral("dropped on the list"));
    drop(clipTab().currentEntryBox()->viewport(), QStringLiteral("dropped on the box"));
    WAIT_EQ(lists->clip().slot(0), QStringLiteral("dropped on the box"));
    // The dropped text replaces the box's content; it is not inserted into the text already there.
    EXPECT_EQ(clipTab().currentEntryBox()->text(), QStringLiteral("dropped on the box"));
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("dropped on the box dropped on the list A"));
}

TEST_F(ClipTabTest, SelectionShowsTheSummedLengthAndTheTooltipCountsTheList)
{
    seedClip({"one", "three", "seven"});
    start();
    select(clipTab().list(), {1, 2});
    // "three" and "seven" have five characters each, giving 10; the unselected "one" does not
    // count. The tooltip repeats that sum but counts all rows of the list, 3 of 25.
    EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("L: 10"));
    EXPECT_TRUE(clipTab().lengthLine()->isShown());
    EXPECT_EQ(clipTab().lengthLine()->tooltip(),
              QStringLiteral("Length of ClipBoard Entry (L: 10). Clip-List Entries: 3/25."));
    // Clearing must reset the current row as well. In Qt, clearing a view's selection alone leaves
    // its current index in place.
    clipTab().clearListSelection();
    EXPECT_TRUE(clipTab().list()->selectedRows().isEmpty());
    EXPECT_EQ(clipTab().list()->currentRow(), -1);
}

} // namespace
} // namespace lumarick::test

namespace lumarick::test {
namespace {

TEST_F(ClipTabTest, ControlsAreNamedReachableInOrderAndNotCutOff)
{
    // Checked before start(), while the tooltip is still the plain text without a length or an
    // entry count.
    EXPECT_EQ(label(clip::kLengthLabel)->toolTip(), QStringLiteral("Length of ClipBoard Entry"))
        << "until the first caption";
    seedClip({"A"});
    start();
    EXPECT_EQ(clipTab().currentEntryBox()->accessibleName(), QStringLiteral("Current clipboard entry"));
    EXPECT_EQ(clipTab().list()->accessibleName(), QStringLiteral("Clip-List"));
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } buttons[] = {
        {clip::kClearBoardButton, "Clear Board", "Clear the current ClipBoard Entry"},
        {clip::kAddToPadButton, "Add to Pad", "Add the current Clip-List Entry to the Pad-List"},
        {clip::kDeleteButton, "Delete Entry", "Delete the current Clip-List Entry"},
    };
    // Holds the control whose successor is checked next. The loop moves it along, so the chain
    // runs from the box through Clear Board, Add to Pad and Delete Entry, and ends at the list.
    QWidget* expected = clipTab().currentEntryBox();
    for (const auto& b : buttons) {
        QPushButton* control = button(b.name);
        ASSERT_NE(control, nullptr) << b.name;
        EXPECT_EQ(control->text(), QLatin1String(b.caption));
        EXPECT_EQ(control->toolTip(), QLatin1String(b.tooltip));
        EXPECT_EQ(nextTabStop(expected), control) << b.name;
        expected = control;
    }
    EXPECT_EQ(nextTabStop(expected), clipTab().list());
    EXPECT_FALSE(clipTab().lengthLine()->isShown());
    // Uses the caption of an entry at the 16362-character limit and shows the line, so the layout
    // is measured with a long caption in place.
    clipTab().lengthLine()->setCaption(QStringLiteral("L: 16362"));
    clipTab().lengthLine()->showLine();
    expectNothingCutOff(&shell.main());
}

} // namespace
} // namespace lumarick::test

namespace lumarick::test {
namespace {

// Regression: activating the window again gave the focus back to the box, which put its text on the
// clipboard over whatever had been copied meanwhile.
TEST_F(ClipTabTest, WindowActivationDoesNotOverwriteTheClipboard)
{
    seedClip({"A", "B"});
    start();
    clipTab().currentEntryBox()->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(clipTab().currentEntryBox()->hasFocus());
    // With the watcher stopped, the copied text cannot enter the list on its own, so "A B" must
    // still be there at the end and a changed clipboard can be blamed on the focus.
    lists->watcher().stop();
    QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));

    QWidget other;
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(&shell.main()));
    // The focus coming back is the moment under test; checking the clipboard earlier could pass
    // before anything had happened.
    WAIT_TRUE(clipTab().currentEntryBox()->hasFocus());
    EXPECT_EQ(clipboardText(), QStringLiteral("copied elsewhere"));
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("A B"));
}

TEST_F(ClipTabTest, ReturnOnARowActsAsADoubleClick)
{
    seedClip({"A", "B", "C"});
    start();
    click(clipTab().list(), 2);
    QTest::keyClick(clipTab().list(), Qt::Key_Return);
    // No insert setting is made here, and the result is the exchange: a slide would have given "C
    // A B".
    EXPECT_EQ(rows(lists->clip()), QStringLiteral("C B A"));
    EXPECT_EQ(clipboardText(), QStringLiteral("C"));
}

TEST_F(ClipTabTest, TheBoxKeepsEveryCharacterAndAPasteWithoutKeysIsSavedOnLeaving)
{
    // Qt's plain-text conversion of a document turns non-breaking spaces into ordinary ones, so
    // this text shows whether the box hands back exactly what it was given.
    const QString nbsp = QStringLiteral("non\u00a0breaking");
    lists->clip().addEntry(nbsp, 0);
    start();
    clipTab().currentEntryBox()->setText(nbsp);
    EntryTextEdit* box = clipTab().currentEntryBox();
    box->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(box->hasFocus());
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(clipboardText(), nbsp + QStringLiteral("x"));

    // As a paste from the box's own menu does it: no key event.
    box->insertPlainText(QStringLiteral(" pasted"));
    clipTab().list()->setFocus(Qt::MouseFocusReason);
    WAIT_TRUE(clipTab().list()->hasFocus());
    // The key handler never saw " pasted", so leaving the box has to compare or store its whole
    // text by itself, in the top row as well as in the saved entry.
    EXPECT_EQ(lists->clip().slot(0), nbsp + QStringLiteral("x pasted"));
    EXPECT_EQ(storedEntry("ClipEntry", 0), nbsp + QStringLiteral("x pasted"));
}

} // namespace
} // namespace lumarick::test
