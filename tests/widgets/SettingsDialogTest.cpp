/*
 * Drives the real settings dialog with clicks and key presses, then compares what it shows with
 * what reaches the store, the autostart entry and the open lists. The tests fill the store first,
 * call start(), and then openDialog(), which leaves the dialog in a shared pointer that the
 * helpers read. Helpers find controls by object name, so they work only while a dialog exists.
 * List sizes appear in two forms: the box shows a number of entries, the store holds one less. OK
 * is pressed like any other control, and the tests then wait for the dialog to close before they
 * look at the results.
 */
#include "dialogs/SettingsDialog.h"

#include "ListTabsFixture.h"
#include "dialogs/SettingsDialogNames.h"
#include "widgets/TitleArea.h"
#include "widgets/TitleAreaNames.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace lumarick::test {

namespace {

namespace settings = names::settings;

// The settings dialog over the main window's real lists and store, opened as the tray menu opens it.
class SettingsDialogTest : public ListTabsFixture {
protected:
    // The dialog was built on the fixture's lists and shell, so it has to go before the base class
    // tears down. If it is already destroyed, the QPointer gives null and the delete does nothing.
    void TearDown() override
    {
        delete dialog.data();
        ListTabsFixture::TearDown();
    }

    // Waits until the window is active because the focus checks and key presses that follow depend
    // on it. The check is an EXPECT since gtest's ASSERT macros can only be used in functions
    // returning void.
    SettingsDialog* openDialog()
    {
        dialog = new SettingsDialog(shell.settings(), shell.windows, *lists);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
        return dialog.data();
    }
    // Counts a hidden dialog and a destroyed one both as closed, since the QPointer turns null on
    // destruction. Tests can therefore wait on this without knowing which of the two happens.
    bool isOpen() const { return dialog && dialog->isVisible(); }

    // Searches for the common base class, so one helper serves the check boxes, the radio buttons
    // and the push buttons. A missing control is reported under its name.
    QAbstractButton* toggle(const char* name) const
    {
        auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    bool checked(const char* name) const { return toggle(name)->isChecked(); }
    QLineEdit* box(const char* name) const
    {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    // Sends mouse events to the control instead of calling click(), so the press takes the same
    // way through the event handling as a user's.
    void press(const char* name) { QTest::mouseClick(toggle(name), Qt::LeftButton); }
    // Types into a size box as the user would, replacing what it shows.
    void typeInto(const char* name, const QString& text)
    {
        // Giving this box the focus takes it from the box typed into before, which brings that one
        // into range. The new text itself stays as typed, because the focus remains here when the
        // helper returns.
        QLineEdit* edit = box(name);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        // Needed for an empty text: keyClicks() with "" sends no key, so without the Delete the
        // old content would remain.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Tasks ToDoEntry0 … as an earlier run left them.
    void seedTasks(int count)
    {
        for (int n = 0; n < count; ++n) {
            const QString section = QStringLiteral("ToDoEntry%1").arg(n);
            ASSERT_TRUE(shell.settings().writeSetting(section, section, QStringLiteral("t%1").arg(n)));
            ASSERT_TRUE(
                shell.settings().writeSetting(section, QStringLiteral("Check"), QStringLiteral("False")));
        }
    }
    // Both ends are included: 0 to 24 writes 25 entries, 60 to 60 writes one. The text carries the
    // slot number, "e7" in slot 7, so a test can tell which entries survived.
    void seedNumbered(const char* prefix, int first, int last)
    {
        for (int n = first; n <= last; ++n) {
            const QString section = QLatin1String(prefix) + QString::number(n);
            ASSERT_TRUE(shell.settings().writeSetting(section, section, QStringLiteral("e%1").arg(n)));
        }
    }

    // Every value the dialog writes, as stored.
    QStringList storedOptions() const
    {
        // The order is part of the result: callers compare the first eight items by position. An
        // absent value appears as "<missing>", which keeps it apart from a stored empty text.
        QStringList values;
        for (const char* name : {"Insert", "LastSort", "Minimize", "Warning", "AutoRefresh", "ClipEntriesMax",
                                 "PermEntriesMax", "ToDoEntriesMax"})
            values << QStringLiteral("%1=%2").arg(QLatin1String(name), shell.stored(name));
        // Comes last so that mid(0, 8) can leave it out. It is the whole text of the entry file,
        // so comparing two complete lists also notices a change to autostart.
        values << shell.autostartEntry();
        return values;
    }

    QPointer<SettingsDialog> dialog;
};

} // namespace

// Nothing is written before start(), so the controls show what the program falls back on. Running
// at startup belongs to these defaults, as does a size of 25 in all three boxes.
TEST_F(SettingsDialogTest, ACleanStoreShowsTheDefaults)
{
    start();
    openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lumarick Settings"));
    EXPECT_TRUE(checked(settings::kExchangeOnDoubleClick));
    EXPECT_FALSE(checked(settings::kSlideOnDoubleClick));
    EXPECT_TRUE(checked(settings::kPadEntryToTopBox));
    EXPECT_TRUE(checked(settings::kRunAtStartupBox));
    EXPECT_FALSE(checked(settings::kMinimizeOnNewClipBox));
    EXPECT_FALSE(checked(settings::kAlwaysWarnLargeBox));
    EXPECT_FALSE(checked(settings::kRefreshToDoOnExitBox));
    for (const char* name :
         {settings::kClipListSizeBox, settings::kPadListSizeBox, settings::kToDoListSizeBox})
        EXPECT_EQ(box(name)->text(), QStringLiteral("25")) << name;
}

TEST_F(SettingsDialogTest, StoredOptionsShowAndOkWritesEveryOneBack)
{
    setting(store::keys::exchangeOnDoubleClick, QStringLiteral("2"));
    setting(store::keys::padEntryToTopWhenCopied, QStringLiteral("2"));
    setting(store::keys::minimiseOnClipChange, QStringLiteral("1"));
    setting(store::keys::alwaysWarnLargeEntry, QStringLiteral("1"));
    setting(store::keys::refreshTodoOnExit, QStringLiteral("yes")); // anything but "1" is off
    // Stored sizes are the highest slot number, counted from 0: 9 means slots 0 to 9 and shows as
    // 10, and 99 shows as 100.
    setting(store::keys::clipListMaximum, QStringLiteral("9"));
    setting(store::keys::padListMaximum, QStringLiteral("99"));
    start();
    openDialog();
    EXPECT_FALSE(checked(settings::kExchangeOnDoubleClick));
    EXPECT_TRUE(checked(settings::kSlideOnDoubleClick));
    EXPECT_FALSE(checked(settings::kPadEntryToTopBox));
    EXPECT_TRUE(checked(settings::kMinimizeOnNewClipBox));
    EXPECT_TRUE(checked(settings::kAlwaysWarnLargeBox));
    EXPECT_FALSE(checked(settings::kRefreshToDoOnExitBox));
    EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("10"));
    EXPECT_EQ(box(settings::kPadListSizeBox)->text(), QStringLiteral("100"));
    EXPECT_EQ(box(settings::kToDoListSizeBox)->text(), QStringLiteral("25"));

    press(settings::kOkButton);
    WAIT_TRUE(!isOpen());
    EXPECT_EQ(storedOptions().mid(0, 8),
              QStringList({"Insert=2", "LastSort=2", "Minimize=1", "Warning=1", "AutoRefresh=2",
                           "ClipEntriesMax=9", "PermEntriesMax=99", "ToDoEntriesMax=24"}));
}

TEST_F(SettingsDialogTest, ASizeBoxIsBroughtIntoRangeWhenItLosesTheFocus)
{
    start();
    openDialog();
    // The number at the start of the text counts, so "7x" gives 7 and "20.5" gives 20, while "1e2"
    // is read with its exponent as 100. The result is then held between 3 and 100; text without a
    // number ends at 3, as does a negative one.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"150", "100"}, {"1", "3"},   {"abc", "3"}, {"7x", "7"},    {"20.5", "20"},
        {"", "3"},      {"-40", "3"}, {"3", "3"},   {"100", "100"}, {"1e2", "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(settings::kPadListSizeBox, QLatin1String(c.typed));
        EXPECT_EQ(box(settings::kPadListSizeBox)->text(), QLatin1String(c.typed))
            << "nothing changes while typing";
        // Tab moves the focus for real, to the next size box, and that is what triggers the
        // correction.
        QTest::keyClick(box(settings::kPadListSizeBox), Qt::Key_Tab);
        EXPECT_TRUE(box(settings::kToDoListSizeBox)->hasFocus());
        EXPECT_EQ(box(settings::kPadListSizeBox)->text(), QLatin1String(c.shown));
    }

    // A context menu takes the focus for a moment only: what is typed stays as it is.
    typeInto(settings::kClipListSizeBox, QStringLiteral("7x"));
    // The event is sent straight to the box, so the focus does not actually move; what is tested
    // is that the box looks at the reason for the loss.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(box(settings::kClipListSizeBox), &popup);
    EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("7x"));
    EXPECT_TRUE(shell.prompt.calls.isEmpty()) << "no message";
}

TEST_F(SettingsDialogTest, AnotherWindowInFrontLeavesASizeBoxBeingTyped)
{
    start();
    openDialog();
    QTest::mouseClick(box(settings::kClipListSizeBox), Qt::LeftButton);
    WAIT_TRUE(box(settings::kClipListSizeBox)->hasFocus());
    // 1 is below the smallest size, so a correction at the wrong moment would be visible as 3.
    typeInto(settings::kClipListSizeBox, QStringLiteral("1"));
    QWidget other;
    ASSERT_TRUE(test::showActive(&other));
    EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("1")) << "the user is still typing";
    ASSERT_TRUE(test::showActive(dialog.data()));
    WAIT_TRUE(box(settings::kClipListSizeBox)->hasFocus());
    EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("1"));
    // The digit is added behind the 1 that is still there. Had the box been corrected to 3
    // meanwhile, or its text selected on return, the result would not be 12.
    QTest::keyClicks(box(settings::kClipListSizeBox), QStringLiteral("2"));
    // Moving on to another control of the dialog is leaving the box.
    QTest::mouseClick(box(settings::kPadListSizeBox), Qt::LeftButton);
    EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("12"));
    other.hide();
    // 1 is raised to the smallest size, 3, which is stored as 2.
    typeInto(settings::kPadListSizeBox, QStringLiteral("1"));
    press(settings::kOkButton);
    EXPECT_EQ(shell.settings().readSetting(store::keys::padListMaximum), QStringLiteral("2"))
        << "OK brings the box into range";
}

TEST_F(SettingsDialogTest, OkCutsEachListToItsNewSizeAndLoadsItAgain)
{
    seedNumbered("ClipEntry", 0, 24);
    seedNumbered("ClipEntry", 60, 60); // a leftover of an earlier, larger list
    seedNumbered("PermEntry", 0, 24);
    seedTasks(15);
    start();
    // Selecting a row puts the pad tab into updating that entry, which the button caption shows.
    // The reload after OK must end this state, since the selected row no longer stands.
    select(padTab().list(), {3});
    ASSERT_EQ(padTab().addButton()->text(), QStringLiteral("Update"));
    openDialog();

    typeInto(settings::kClipListSizeBox, QStringLiteral("10"));
    typeInto(settings::kPadListSizeBox, QStringLiteral("40"));
    typeInto(settings::kToDoListSizeBox, QStringLiteral("10"));
    press(settings::kOkButton);
    WAIT_TRUE(!isOpen());

    EXPECT_EQ(shell.stored("ClipEntriesMax"), QStringLiteral("9"));
    EXPECT_EQ(shell.stored("PermEntriesMax"), QStringLiteral("39"));
    EXPECT_EQ(shell.stored("ToDoEntriesMax"), QStringLiteral("9"));
    EXPECT_TRUE(shell.hasSection(QStringLiteral("ClipEntry9")));
    // Slots 10 and 24 lie within the old size, but 60 lies above it, so the cut cannot stop at the
    // previous maximum. Slot 100 was never filled and is just beyond the largest size.
    for (int n : {10, 24, 60, 100})
        EXPECT_FALSE(shell.hasSection(QStringLiteral("ClipEntry%1").arg(n))) << n;
    EXPECT_FALSE(shell.hasSection(QStringLiteral("ToDoEntry10")));
    EXPECT_TRUE(shell.hasSection(QStringLiteral("PermEntry24"))) << "a raised maximum drops nothing";

    EXPECT_EQ(rows(lists->clip()), QStringLiteral("e0 e1 e2 e3 e4 e5 e6 e7 e8 e9"));
    // The view's model is checked apart from the list, to show that the tab followed the reload.
    EXPECT_EQ(clipTab().list()->model()->rowCount(), 10);
    EXPECT_EQ(lists->pad().rows(), 25);
    EXPECT_EQ(padTab().list()->currentRow(), -1);
    EXPECT_EQ(padTab().addButton()->text(), QStringLiteral("Add")) << "nothing is being updated any more";
    ASSERT_EQ(lists->todo().rows(), 10);
    EXPECT_EQ(lists->todo().text(0), QStringLiteral("t0"));
    EXPECT_EQ(lists->todo().text(9), QStringLiteral("t9")) << "the ten oldest tasks stay";
}

// Two marks are set but only the first is saved, which shows that OK reads the lists from the
// store again even when no size was changed.
TEST_F(SettingsDialogTest, AToDoMarkNotYetStoredIsGoneAfterOk)
{
    seedTasks(3);
    start();
    lists->todo().setChecked(0, true);
    lists->storage().saveTodoList();   // stored: it stays
    lists->todo().setChecked(2, true); // only in the list: it goes
    openDialog();
    press(settings::kOkButton);
    WAIT_TRUE(!isOpen());
    ASSERT_EQ(lists->todo().rows(), 3);
    EXPECT_TRUE(lists->todo().isChecked(0));
    EXPECT_FALSE(lists->todo().isChecked(2));
}

TEST_F(SettingsDialogTest, ReturnWithAnOutOfRangeNumberStillInTheBoxStoresTheLargestSize)
{
    start();
    openDialog();
    typeInto(settings::kClipListSizeBox, QStringLiteral("150"));
    // Return is pressed with the focus still in the box, so the correction cannot rely on the user
    // leaving it first: 150 becomes 100 and is stored as 99.
    QTest::keyClick(box(settings::kClipListSizeBox), Qt::Key_Return);
    WAIT_TRUE(!isOpen());
    EXPECT_EQ(shell.stored("ClipEntriesMax"), QStringLiteral("99"));
}

TEST_F(SettingsDialogTest, AutoStartOffKeepsTheEntryHiddenAcrossTheNextStart)
{
    start();
    openDialog();
    ASSERT_TRUE(checked(settings::kRunAtStartupBox));
    press(settings::kRunAtStartupBox);
    press(settings::kOkButton);
    WAIT_TRUE(!isOpen());
    const QString off = shell.autostartEntry();
    // The line breaks on both sides make this match a whole line, not a part of a longer one.
    // Switching autostart off leaves the file in place and marks it as hidden.
    EXPECT_TRUE(off.contains(QStringLiteral("\nHidden=true\n"))) << off.toStdString();
    EXPECT_TRUE(off.contains(QStringLiteral("\nX-Lumarick-Run=No\n"))) << off.toStdString();

    // Runs the start-up preparation of a second store over the same data; the fixture's own lists
    // and settings carry on. The full text is compared because preparation that wrote the entry
    // anew would switch autostart on again.
    shell.startAgain();
    EXPECT_EQ(shell.autostartEntry(), off) << "the next start leaves the entry alone";

    openDialog();
    EXPECT_FALSE(checked(settings::kRunAtStartupBox));
    press(settings::kRunAtStartupBox);
    press(settings::kOkButton);
    WAIT_TRUE(!isOpen());
    const QString on = shell.autostartEntry();
    EXPECT_TRUE(on.contains(QStringLiteral("\nExec=\"/opt/lumarick/bin/lumarick\"\n"))) << on.toStdString();
    EXPECT_TRUE(on.contains(QStringLiteral("\nX-Lumarick-Run=Yes\n"))) << on.toStdString();
    // Switching on removes the key altogether instead of setting it to false.
    EXPECT_FALSE(on.contains(QStringLiteral("Hidden"))) << on.toStdString();
}

TEST_F(SettingsDialogTest, DefaultThenCancelOrEscapeWritesNothing)
{
    setting(store::keys::exchangeOnDoubleClick, QStringLiteral("2"));
    setting(store::keys::alwaysWarnLargeEntry, QStringLiteral("1"));
    setting(store::keys::clipListMaximum, QStringLiteral("4"));
    seedNumbered("ClipEntry", 0, 4);
    start();
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        // Taken anew in each round, before the dialog opens, so the round is measured against what
        // it found itself.
        const QStringList before = storedOptions();
        openDialog();
        // Default changes only the controls: the size box goes from 5, stored as 4, to 25, while
        // the store and the five loaded entries must stay as they were.
        press(settings::kDefaultButton);
        EXPECT_TRUE(checked(settings::kExchangeOnDoubleClick));
        EXPECT_TRUE(checked(settings::kPadEntryToTopBox));
        EXPECT_TRUE(checked(settings::kRunAtStartupBox));
        EXPECT_FALSE(checked(settings::kAlwaysWarnLargeBox));
        EXPECT_EQ(box(settings::kClipListSizeBox)->text(), QStringLiteral("25"));
        if (escape)
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            press(settings::kCancelButton);
        WAIT_TRUE(!isOpen());
        EXPECT_EQ(storedOptions(), before);
        EXPECT_EQ(rows(lists->clip()), QStringLiteral("e0 e1 e2 e3 e4"));
    }
}

TEST_F(SettingsDialogTest, AStoreThatKeepsNoSizesLeavesTheListsAndTheDialogAsTheyAre)
{
    seedNumbered("ClipEntry", 0, 24);
    start();
    // This entry exists only in memory, so it serves as a marker: a reload from the store would
    // lose it, and a cut to 5 would shorten the 26 rows.
    lists->clip().addEntry(QStringLiteral("copied but not stored"), 0);
    openDialog();
    typeInto(settings::kClipListSizeBox, QStringLiteral("5"));
    // Set only after the dialog is open, so that starting up can still write. It covers the
    // section with the options and sizes; the sections of the entries can still be written.
    shell.refuse(QStringLiteral("Intern"));
    press(settings::kOkButton);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a late
    // close or reload time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(isOpen()) << "the user can still cancel";
    EXPECT_EQ(lists->clip().rows(), 26);
    EXPECT_EQ(lists->clip().slot(0), QStringLiteral("copied but not stored"));
}

TEST_F(SettingsDialogTest, TheTitleAreaOpensTheInformationWindow)
{
    start();
    openDialog();
    for (const char* name : {names::title::kLeftLogo, names::title::kRightLogo, names::title::kProgramName,
                             names::title::kMakerName}) {
        auto* part = dialog->findChild<ClickableLabel*>(QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        QTest::mouseClick(part, Qt::LeftButton);
    }
    // One request for each of the four parts. The test window object merely counts them and opens
    // nothing, so the dialog keeps the focus between the clicks.
    EXPECT_EQ(shell.windows.infoWindowOpened, 4);
    EXPECT_TRUE(isOpen());
}

TEST_F(SettingsDialogTest, CaptionsTipsNamesAndTabOrder)
{
    start();
    openDialog();
    // A twip is 1/1440 inch, so at 96 dots per inch the design is about 345 by 425 pixels. The
    // dialog may be larger, as fonts can need more room, but not smaller.
    const QSize designed = pixelSizeFromTwips(dialog.data(), 5172, 6372);
    EXPECT_GE(dialog->width(), designed.width());
    EXPECT_GE(dialog->height(), designed.height());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    expectNothingCutOff(dialog.data());

    EXPECT_EQ(toggle(settings::kOkButton)->text(), QStringLiteral("OK"));
    EXPECT_EQ(toggle(settings::kOkButton)->toolTip(), QStringLiteral("Accept and save settings"));
    EXPECT_EQ(toggle(settings::kDefaultButton)->toolTip(), QStringLiteral("Reset all settings to Default"));
    EXPECT_EQ(toggle(settings::kRunAtStartupBox)->text(),
              QStringLiteral("Always run Lumarick on system startup (affects every user)"));
    EXPECT_EQ(box(settings::kToDoListSizeBox)->toolTip(),
              QStringLiteral("Type in the maximum number of Entries you want to have in "
                             "the ToDo-List (from 3 to 100, Default = 25)"));
    const struct {
        const char* box;
        const char* list;
    } named[] = {{settings::kClipListSizeBox, "Clip-List"},
                 {settings::kPadListSizeBox, "Pad-List"},
                 {settings::kToDoListSizeBox, "ToDo-List"}};
    for (const auto& n : named) {
        // Asks for the name a screen reader would get, which has to tell the three otherwise equal
        // boxes apart by their list. Only the beginning is compared.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box(n.box));
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(
            face->text(QAccessible::Name)
                .startsWith(QStringLiteral("Maximum Number of Entries in the %1").arg(QLatin1String(n.list))))
            << n.box;
        // The mask removes the vertical alignment bits, so only the horizontal setting is
        // compared.
        EXPECT_EQ(box(n.box)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    // The focus walks the dialog from top to bottom; Tab enters the option group at the chosen
    // option, and the arrow keys choose within it.
    toggle(settings::kExchangeOnDoubleClick)->setFocus(Qt::TabFocusReason);
    QStringList walk;
    QWidget* at = toggle(settings::kExchangeOnDoubleClick);
    // Twelve steps lead once round and back to the start, which also proves that the chain is
    // closed. The second option is absent from the walk because Tab skips the unchosen one.
    for (int i = 0; i < 12 && at; ++i) {
        at = nextTabStop(at);
        walk << (at ? at->objectName() : QStringLiteral("<none>"));
    }
    EXPECT_EQ(walk,
              QStringList(
                  {settings::kRunAtStartupBox, settings::kPadEntryToTopBox, settings::kMinimizeOnNewClipBox,
                   settings::kRefreshToDoOnExitBox, settings::kAlwaysWarnLargeBox, settings::kClipListSizeBox,
                   settings::kPadListSizeBox, settings::kToDoListSizeBox, settings::kOkButton,
                   settings::kDefaultButton, settings::kCancelButton, settings::kExchangeOnDoubleClick}));
    // One arrow key both moves the focus and makes the choice; no further key is needed to check
    // the option.
    QTest::keyClick(toggle(settings::kExchangeOnDoubleClick), Qt::Key_Down);
    EXPECT_TRUE(toggle(settings::kSlideOnDoubleClick)->hasFocus());
    EXPECT_TRUE(checked(settings::kSlideOnDoubleClick));
}

} // namespace lumarick::test
