/*
 * Clicks, types and drops on the calculator tab as a user would, and checks the display, the
 * buttons, the clipboard and the stored settings. The first fixture shows the tab alone over a
 * test shell; the second runs it inside the main window for the start-up state, Escape, the logo
 * window and the layout. Focus is part of the behaviour: gaining it can empty the display or show
 * the converter, losing it finishes a value, so the order of clicks and keys matters. Settings
 * outlive the tab, which lets open() act as a restart.
 */
#include "calc/CalcTab.h"

#include "MainWindowFixture.h"
#include "TestShell.h"
#include "calc/CalcTabNames.h"
#include "calc/LogoWindow.h"
#include "calc/LogoWindowNames.h"
#include "dialogs/AboutWindowNames.h"
#include "platform/QtClipboard.h"
#include "shell/TrayWindow.h"
#include "unit/FakePrompt.h"
#include "widgets/Placement.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick {

namespace {

namespace calc = names::calc;

using test::showActive;
using test::TestShell;

// The text colour of the active base's label. For the other labels the tests ask for a different
// colour, not for a particular one.
const QColor kBlue(0, 0, 255);

// The Calc tab on its own as a window, over a test shell and the in-process clipboard.
class CalcTabTest : public ::testing::Test {
protected:
    // The tab is built by open() and not here, so that a test can replace it on the same shell and
    // settings.
    void SetUp() override
    {
        ASSERT_TRUE(shell_.usable());
        open();
    }

    void TearDown() override
    {
        // The tab goes while the shell and the clipboard it was built from still exist.
        tab_.reset();
        // Objects waiting for deleteLater are deleted now. Otherwise a window closed in this test
        // could still exist in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new tab, as after a restart of the program.
    void open()
    {
        // The old tab is gone before the new one is built, as in a restart; what carries over is
        // what the settings hold.
        tab_.reset();
        tab_ = std::make_unique<CalcTab>(shell_.settings(), shell_.windows, clipboard_);
        ASSERT_TRUE(showActive(tab_.get()));
    }

    // Looks the control up at each call. A pointer kept by a test would dangle once open() has
    // replaced the tab.
    template <class Child> Child* child(const char* name) const
    {
        return test::namedChild<Child>(tab_.get(), name);
    }
    QLineEdit* display() const { return child<QLineEdit>(calc::kDisplay); }
    QString text() const { return display()->text(); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    // Presses and releases in the button's middle. A display that has the focus loses it to the
    // button, and that change comes before the button's own action.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Clicks the buttons named by their captions, separated by blanks.
    void clickCaptions(const QString& captions) const
    {
        const QList<QPushButton*> buttons = tab_->findChildren<QPushButton*>();
        // "1 2 + 3 =" is five clicks. A caption with a blank inside, such as "cm > in", cannot be
        // named this way and needs click().
        for (const QString& caption : captions.split(u' ', Qt::SkipEmptyParts)) {
            QPushButton* target = nullptr;
            for (QPushButton* b : buttons)
                if (b->text() == caption)
                    target = b;
            // A fatal failure leaves just this helper: the rest of the captions are not clicked,
            // and the calling test goes on.
            ASSERT_NE(target, nullptr) << caption.toStdString();
            QTest::mouseClick(target, Qt::LeftButton);
        }
    }

    // Clicks into the display and waits for it to have the focus.
    void focusDisplay() const
    {
        // The click can do more than place the caret: a finished value is emptied, and an unlocked
        // converter appears.
        QTest::mouseClick(display(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return display()->hasFocus(); }));
    }

    // The converter shows and hides as a whole. A mix of shown and hidden parts is recorded as a
    // failure and also returns false.
    bool converterShown() const
    {
        const char* names[] = {calc::kDecimalLabel,   calc::kHexadecimalLabel,  calc::kOctalLabel,
                               calc::kConverterFrame, calc::kConverterLines[0], calc::kConverterLines[1]};
        int shown = 0;
        for (const char* name : names)
            shown += child<QWidget>(name)->isVisible() ? 1 : 0;
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(shown == 0 || shown == 6) << shown << " of the converter's six parts show";
        return shown == 6;
    }
    QColor labelColour(const char* name) const
    {
        return child<QLabel>(name)->palette().color(QPalette::WindowText);
    }

    // Declared before the tab and so destroyed after it, since the tab is built from the shell's
    // settings and windows.
    TestShell shell_;
    QtClipboard clipboard_;
    std::unique_ptr<CalcTab> tab_;
};

// Describes the tab as it stands when first shown: captions, tooltips, fonts, the two memory
// buttons disabled and the converter hidden.
TEST_F(CalcTabTest, ControlsCarryTheirCaptionsTooltipsAndFonts)
{
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } controls[] = {
        {calc::kClearEntryButton, "CE", "Clear the number field"},
        {calc::kBackspaceButton, "", "Delete the last number entered"},
        {calc::kEqualsButton, "=", "Get the result of the calculation"},
        {calc::kCopyResultButton, "Copy result to ClipBoard",
         "Use the current Calculator Result as ClipBoard Entry"},
        {calc::kGetNumberButton, "Get number from ClipBoard",
         "Use the current ClipBoard Entry as input for the Calculator"},
        {calc::kMemoryStoreButton, "M", "Save result to memory"},
        {calc::kMemoryRecallButton, "MR", "Get result from memory"},
        {calc::kMemoryClearButton, "MC", "Clear memory"},
        {calc::kCmToInButton, "cm > in", "Transform centimeters into inches"},
        {calc::kInToCmButton, "in > cm", "Transform inches into centimeters"},
        {calc::kGToOzButton, "g > oz", "Transform grams into ounces"},
        {calc::kOzToGButton, "oz > g", "Transform ounces into grams"},
        {calc::kKgToLbButton, "kg > lb", "Transform kilograms into pounds"},
        {calc::kLbToKgButton, "lb > kg", "Transform pounds into kilograms"},
        {calc::kDigitButtons[0], "0", ""},
        {calc::kDigitButtons[9], "9", ""},
        {calc::kPointButton, ",", ""},
        {calc::kChangeSignButton, "+/-", ""},
        {calc::kAddButton, "+", ""},
        {calc::kSubtractButton, "-", ""},
        {calc::kMultiplyButton, "x", ""},
        {calc::kDivideButton, "\u00F7", ""},
        {calc::kPowerButton, "x^y", ""},
        {calc::kSquareRootButton, "Sqrt", ""},
        {calc::kPiButton, "Pi", ""},
        {calc::kPercentButton, "%", ""},
        {calc::kSquareButton, "x^2", ""},
        {calc::kExponentialButton, "e^x", ""},
        {calc::kNaturalLogButton, "ln", ""},
        {calc::kReciprocalButton, "1/x", ""},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QPushButton* b = button(c.name);
        ASSERT_NE(b, nullptr);
        // The captions are read as UTF-8, since the division sign is not an ASCII character.
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.tooltip));
        // Enabled is expected unless the name is one of the two memory buttons. The names are
        // wrapped in QByteArray so that their text is compared and not the address of a literal.
        EXPECT_EQ(b->isEnabled(), QByteArray(c.name) != calc::kMemoryRecallButton &&
                                      QByteArray(c.name) != calc::kMemoryClearButton);
    }
    EXPECT_FALSE(button(calc::kBackspaceButton)->icon().isNull()) << "the backspace button shows its arrow";
    EXPECT_EQ(button(calc::kBackspaceButton)->accessibleName(), QStringLiteral("Backspace"));
    EXPECT_EQ(display()->accessibleName(), QStringLiteral("Calculator display"));
    // The vertical part of the alignment is masked off, as just the horizontal one is fixed here.
    EXPECT_EQ(display()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(converterShown());
    // Shown, the display took the focus and was emptied for typing; a tab not yet shown shows 0.
    CalcTab hidden(shell_.settings(), shell_.windows, clipboard_);
    EXPECT_EQ(hidden.findChild<QLineEdit*>(QLatin1String(calc::kDisplay))->text(), QStringLiteral("0"));

    EXPECT_EQ(display()->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(display()->font().pointSizeF(), 12);
    EXPECT_EQ(button(calc::kDigitButtons[7])->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(button(calc::kDigitButtons[7])->font().pointSizeF(), 12);
    EXPECT_EQ(button(calc::kCmToInButton)->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(button(calc::kCmToInButton)->font().pointSizeF(), 6);
    // This button stays with the application's default font, unlike the digits and the
    // conversions.
    EXPECT_EQ(button(calc::kCopyResultButton)->font().family(), QFont().family());
}

// The keyboard walks the controls row by row, left to right, as they stand.
TEST_F(CalcTabTest, TabOrderFollowsTheRows)
{
    // Lists the two memory buttons at their places too, although they are disabled here; they are
    // taken out of the expectation below.
    const QStringList order = {calc::kDisplay,           calc::kMemoryStoreButton, calc::kMemoryRecallButton,
                               calc::kMemoryClearButton, calc::kClearEntryButton,  calc::kBackspaceButton,
                               calc::kReciprocalButton,  calc::kSquareRootButton,  calc::kDigitButtons[7],
                               calc::kDigitButtons[8],   calc::kDigitButtons[9],   calc::kAddButton,
                               calc::kPowerButton,       calc::kSquareButton,      calc::kDigitButtons[4],
                               calc::kDigitButtons[5],   calc::kDigitButtons[6],   calc::kSubtractButton,
                               calc::kNaturalLogButton,  calc::kPercentButton,     calc::kDigitButtons[1],
                               calc::kDigitButtons[2],   calc::kDigitButtons[3],   calc::kMultiplyButton,
                               calc::kExponentialButton, calc::kPiButton,          calc::kDigitButtons[0],
                               calc::kPointButton,       calc::kChangeSignButton,  calc::kDivideButton,
                               calc::kCmToInButton,      calc::kInToCmButton,      calc::kGToOzButton,
                               calc::kOzToGButton,       calc::kKgToLbButton,      calc::kLbToKgButton,
                               calc::kEqualsButton,      calc::kGetNumberButton,   calc::kCopyResultButton};
    QStringList seen;
    QWidget* w = display();
    // Takes as many steps as the full list has names, 39. Two of those buttons are disabled, so
    // the last two steps go past the end, and the comparison below looks at the first 37.
    for (int i = 0; i < order.size(); ++i, w = w->nextInFocusChain()) {
        // Follows what the Tab key can reach: labels without a focus policy, disabled buttons and
        // the hidden converter are passed over.
        while (w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || !w->isVisible())
            w = w->nextInFocusChain();
        seen << w->objectName();
    }
    QStringList expected = order;
    expected.removeAll(QLatin1String(calc::kMemoryRecallButton)); // disabled without a memory
    expected.removeAll(QLatin1String(calc::kMemoryClearButton));
    EXPECT_EQ(seen.mid(0, expected.size()), expected);
}

// There is no operator precedence: 2 + 3 x 4 is worked out as 5 x 4 = 20. A clicked = without a
// second number takes the shown one again, so 5 + = gives 10.
TEST_F(CalcTabTest, ButtonsAndKeysCalculateFromLeftToRight)
{
    clickCaptions(QStringLiteral("1 2 + 3 ="));
    EXPECT_EQ(text(), QStringLiteral("15"));
    clickCaptions(QStringLiteral("2 + 3 x 4 ="));
    EXPECT_EQ(text(), QStringLiteral("20"));
    clickCaptions(QStringLiteral("5 + ="));
    EXPECT_EQ(text(), QStringLiteral("10"));
    clickCaptions(QString::fromUtf8("7 \u00F7 0 ="));
    EXPECT_EQ(text(), QStringLiteral("Error!"));
    clickCaptions(QStringLiteral("2 x^y 0 , 5 ="));
    EXPECT_EQ(text(), QStringLiteral("1.4142135623731"));

    focusDisplay();
    // The same input by keys gives another result than by clicks: the typed = finds an emptied
    // display, so nothing is added and 5 stays.
    QTest::keyClicks(display(), QStringLiteral("5+="));
    EXPECT_EQ(text(), QStringLiteral("5")) << "typed, = first empties the display";
    // The calculation goes on from the 5 in the display, and Return does the work of =, which
    // gives 15.
    QTest::keyClicks(display(), QStringLiteral("*3"));
    QTest::keyClick(display(), Qt::Key_Return);
    EXPECT_EQ(text(), QStringLiteral("15"));
    QTest::keyClicks(display(), QStringLiteral("9"));
    EXPECT_EQ(text(), QStringLiteral("9")) << "a digit after a typed = starts a new number";
    // The 9 has already begun a new number, so these keys are appended to it. The comma arrives as
    // a point.
    QTest::keyClicks(display(), QStringLiteral("1,5"));
    EXPECT_EQ(text(), QStringLiteral("91.5"));
}

// Getting the focus empties a finished value so that typing starts afresh. A number still being
// entered stays, as the 42 of the Escape test and the 255 of the converter test show.
TEST_F(CalcTabTest, TheFocusEmptiesAFinishedValueAndRestoresZero)
{
    clickCaptions(QStringLiteral("1 2 + 3 ="));
    focusDisplay();
    EXPECT_EQ(text(), QString()) << "typing starts a new number";
    QTest::keyClicks(display(), QStringLiteral("4"));
    EXPECT_EQ(text(), QStringLiteral("4"));

    // A space clears everything; a click on any button first brings back the 0.
    QTest::keyClicks(display(), QStringLiteral("+2 "));
    EXPECT_EQ(text(), QString());
    // The click takes the focus from the empty display, which brings back the 0 before = is worked
    // out.
    clickCaptions(QStringLiteral("="));
    EXPECT_EQ(text(), QStringLiteral("0"));

    // After a typed =, leaving the display finishes the value.
    focusDisplay();
    QTest::keyClicks(display(), QStringLiteral("2+3="));
    EXPECT_EQ(text(), QStringLiteral("5"));
    // Leaving the display finishes the 5 first, so the 4 replaces it; otherwise the text would
    // become 54.
    clickCaptions(QStringLiteral("4"));
    EXPECT_EQ(text(), QStringLiteral("4"));
}

// Switching to another window and back is no change of focus within the calculator.
TEST_F(CalcTabTest, AnotherWindowTakingTheFocusKeepsTheDisplay)
{
    focusDisplay();
    QTest::keyClicks(display(), QStringLiteral("2+3="));
    // Any other top-level window will do. Its activation takes the focus from the display and
    // hands it back later, and that must not empty the 5 as a click into the display would.
    QWidget other;
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(tab_.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return display()->hasFocus(); }));
    EXPECT_EQ(text(), QStringLiteral("5"));
    // Shows that the calculation behind the display survived as well: 5 + 1 = 6.
    QTest::keyClicks(display(), QStringLiteral("+1="));
    EXPECT_EQ(text(), QStringLiteral("6"));
}

// Follows one text through the keys, so each step relies on the text and the caret the step before
// has left.
TEST_F(CalcTabTest, TypedKeysPassTheRulesBeforeTheTextBox)
{
    focusDisplay();
    QTest::keyClicks(display(), QStringLiteral("12"));
    // The point goes to the end, wherever the caret is, and the caret follows.
    QTest::keyClick(display(), Qt::Key_Home);
    QTest::keyClicks(display(), QStringLiteral("."));
    EXPECT_EQ(text(), QStringLiteral("12."));
    EXPECT_EQ(display()->cursorPosition(), 3);
    // Digits and Backspace edit at the caret; letters, signs and control characters type nothing.
    QTest::keyClick(display(), Qt::Key_Left);
    // The caret stands between the 2 and the point, so the 5 goes in there and not at the end.
    QTest::keyClicks(display(), QStringLiteral("5"));
    EXPECT_EQ(text(), QStringLiteral("125."));
    QTest::keyClick(display(), Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("12."));
    // The F is refused because decimal is the active base; in hexadecimal it would be a digit.
    QTest::keyClicks(display(), QStringLiteral("aF!^"));
    EXPECT_EQ(text(), QStringLiteral("12."));
    // The Backspace left the caret before the point, so Delete takes the point away.
    QTest::keyClick(display(), Qt::Key_Delete);
    EXPECT_EQ(text(), QStringLiteral("12")) << "Delete edits like the arrows move";
    // Held Alt or Meta, a key types nothing either (the text box itself would take it in as is).
    QTest::keyClick(display(), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(display(), Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(display(), Qt::Key_Minus, Qt::MetaModifier);
    EXPECT_EQ(text(), QStringLiteral("12"));

    // A text with digits and letters, so that a paste would show whether it was taken in whole or
    // just in part.
    clipboard_.setText(QStringLiteral("99abc"));
    QTest::keyClick(display(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("12")) << "a typed paste is a control character";
    // Selecting has to work for the copy after it to have something to take; of the control keys
    // used here, paste is the one refused.
    QTest::keyClick(display(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(display(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12")) << "copying changes nothing";
    EXPECT_EQ(text(), QStringLiteral("12"));
}

// Text an input method composes reaches the text box without key presses: it passes the same
// rules character by character (it went in as it was, letters and all).
TEST_F(CalcTabTest, InputMethodTextPassesTheKeyRules)
{
    focusDisplay();
    QTest::keyClicks(display(), QStringLiteral("12"));
    auto commit = [&](const QString& text) {
        // The event carries composing text besides the committed one. The word "preedit" must
        // leave no trace in the display.
        QInputMethodEvent event(QStringLiteral("preedit"), {});
        event.setCommitString(text);
        QApplication::sendEvent(display(), &event);
    };
    // Of the five characters the letters drop out and the comma becomes a point, so 12 grows to
    // 123.5.
    commit(QStringLiteral("3a\u00E9,5"));
    EXPECT_EQ(text(), QStringLiteral("123.5"));
    // Operators work as well as digits do, and the calculation runs: 123.5 + 1 = 124.5.
    commit(QStringLiteral("+1="));
    EXPECT_EQ(text(), QStringLiteral("124.5"));
}

// Escape has to reach the minimize action and must not be handled as typed input, so the 42 has to
// stay in each round.
TEST_F(CalcTabTest, EscapePressesMinimizeWhateverModifierIsHeld)
{
    clickCaptions(QStringLiteral("4 2"));
    focusDisplay();
    int presses = 0;
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
        SCOPED_TRACE(static_cast<int>(modifiers));
        QTest::keyClick(display(), Qt::Key_Escape, modifiers);
        // The expected count goes up by one per round, so a press that is lost and one that counts
        // twice both fail.
        EXPECT_EQ(shell_.windows.minimizeClicks, ++presses);
        EXPECT_EQ(text(), QStringLiteral("42")) << "nothing is typed";
    }
}

// Copying writes the display's number; fetching reads the leading number of the clipboard text and
// shows it in the display's own form.
TEST_F(CalcTabTest, ClipboardOutAndIn)
{
    clickCaptions(QStringLiteral("1 2 , 5 +/-"));
    click(calc::kCopyResultButton);
    EXPECT_EQ(clipboard_.text(), QStringLiteral("-12.5"));

    const struct {
        const char* clipboard;
        // In "1,234.5" the comma is read as the decimal point, so the second point ends the number
        // at 1.234. Blanks around it and the last zero of 2.50 are dropped, and a text without a
        // leading number gives 0.
        const char* display;
    } cases[] = {{"1,234.5", "1.234"}, {"42 apples", "42"}, {"abc", "0"}, {" 2.50\n", "2.5"}, {"", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        clipboard_.setText(QString::fromUtf8(c.clipboard));
        click(calc::kGetNumberButton);
        EXPECT_EQ(text(), QString::fromUtf8(c.display));
    }
    // The new-number flag stays as it was: a finished value is still replaced by the next digit.
    clickCaptions(QStringLiteral("1 ="));
    clipboard_.setText(QStringLiteral("7"));
    click(calc::kGetNumberButton);
    // The value 1 was finished by =, and fetching the 7 does not change that. The 3 therefore
    // replaces the 7 and does not make it 73.
    clickCaptions(QStringLiteral("3"));
    EXPECT_EQ(text(), QStringLiteral("3"));

    // The text box's own Paste (from its menu) takes the text in as it is, commas made points.
    clipboard_.setText(QStringLiteral("1,5,3"));
    display()->paste();
    EXPECT_EQ(text(), QStringLiteral("31.5.3"));
    clickCaptions(QStringLiteral("+/-"));
    // Changing the sign reads the leading number, 31.5, and the pasted rest of "31.5.3" is lost.
    EXPECT_EQ(text(), QStringLiteral("-31.5"));
}

// A drop on the display puts the text's number in place of what was shown; data without text is
// refused.
TEST_F(CalcTabTest, DroppedTextBecomesItsNumber)
{
    // Sends the enter event and then the drop, and returns the action taken, or IgnoreAction for a
    // refused drop. The caller offers both copy and move, so the display's own choice shows.
    auto dropOn = [&](QMimeData& data) {
        const QPoint at = display()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display(), &drop);
        // The answer to the enter event decides whether a real drag goes on to a drop, so the two
        // answers have to agree.
        EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    };

    clickCaptions(QStringLiteral("1 + 2 ="));
    QMimeData number;
    number.setText(QStringLiteral("12,5 kg"));
    EXPECT_EQ(dropOn(number), Qt::CopyAction) << "a copy: text dragged out of the display stays there";
    EXPECT_EQ(text(), QStringLiteral("12.5"));
    // Unlike the clipboard button, a drop begins a number that can be continued. The finished 3
    // from before no longer counts, so the digit is appended.
    clickCaptions(QStringLiteral("3"));
    EXPECT_EQ(text(), QStringLiteral("12.53")) << "digits go on after a drop";

    // Carries image data but no text, so there is nothing a number could be read from.
    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    EXPECT_EQ(dropOn(picture), Qt::IgnoreAction);
    EXPECT_EQ(text(), QStringLiteral("12.53"));
}

TEST_F(CalcTabTest, MemoryButtonsFollowTheStoredMemory)
{
    auto stored = [&] {
        return shell_.settings().readSetting(QStringLiteral("CalcEntry"), QStringLiteral("M1"),
                                             QStringLiteral("<none>"));
    };
    // The display stands at 0, which is not accepted as a memory: a message appears and the two
    // buttons stay disabled.
    click(calc::kMemoryStoreButton);
    EXPECT_EQ(text(), QStringLiteral("Value must be unequal 0!"));
    EXPECT_FALSE(button(calc::kMemoryRecallButton)->isEnabled());
    // The 1 replaces the message, so it does not have to be cleared first.
    clickCaptions(QStringLiteral("1 2 , 5 M"));
    EXPECT_EQ(stored(), QStringLiteral("12.5"));
    EXPECT_TRUE(button(calc::kMemoryRecallButton)->isEnabled());
    EXPECT_TRUE(button(calc::kMemoryClearButton)->isEnabled());

    // A restart: the buttons come back with the memory.
    open();
    EXPECT_FALSE(button(calc::kMemoryRecallButton)->isEnabled()) << "disabled until start-up restores them";
    // A new tab does not enable the buttons by itself, whatever is stored; this separate call does
    // it.
    tab_->restoreMemoryButtons();
    EXPECT_TRUE(button(calc::kMemoryRecallButton)->isEnabled());
    EXPECT_TRUE(button(calc::kMemoryClearButton)->isEnabled());
    clickCaptions(QStringLiteral("MR"));
    EXPECT_EQ(text(), QStringLiteral("12.5"));
    // Clearing removes the stored value and disables both buttons but leaves the number in the
    // display alone.
    clickCaptions(QStringLiteral("MC"));
    EXPECT_FALSE(button(calc::kMemoryRecallButton)->isEnabled());
    EXPECT_FALSE(button(calc::kMemoryClearButton)->isEnabled());
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
    EXPECT_EQ(text(), QStringLiteral("12.5"));
}

// Follows the converter from locked through the unlock to a restart. The order matters: the unlock
// is noticed when the display next gets the focus, so a test has to take the focus away first.
TEST_F(CalcTabTest, ConverterAppearsOnlyOnceTheLogoWindowWasOpened)
{
    clickCaptions(QStringLiteral("2 5 5"));
    focusDisplay();
    EXPECT_FALSE(converterShown());
    QTest::keyClicks(display(), QStringLiteral("f"));
    EXPECT_EQ(text(), QStringLiteral("255")) << "decimal while locked";

    // A guarded pointer, which turns null when the window is deleted; that is how the test sees
    // that closing it also deletes it.
    QPointer<LogoWindow> logo =
        new LogoWindow(shell_.settings(), shell_.windows, nullptr, IntervalTimer::Mode::Manual);
    ASSERT_TRUE(showActive(logo));
    logo->close();
    // The deletion is still waiting after close(). It has to be run here, or the pointer below
    // would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(logo.isNull());
    ASSERT_TRUE(showActive(tab_.get()));
    focusDisplay();
    EXPECT_FALSE(converterShown()) << "the unlock shows from the next time the display gets the focus";
    // Clicking a button takes the focus from the display, so the next click into it is a real gain
    // of focus, which shows the converter.
    click(calc::kClearEntryButton);
    clickCaptions(QStringLiteral("2 5 5"));
    focusDisplay();
    ASSERT_TRUE(converterShown());
    EXPECT_EQ(labelColour(calc::kDecimalLabel), kBlue);
    EXPECT_NE(labelColour(calc::kHexadecimalLabel), kBlue);
    EXPECT_NE(labelColour(calc::kOctalLabel), kBlue);

    // Clicking a label converts and keeps the focus in the display, caret at the end.
    QTest::mouseClick(child<QLabel>(calc::kHexadecimalLabel), Qt::LeftButton);
    EXPECT_EQ(text(), QStringLiteral("FF"));
    EXPECT_TRUE(display()->hasFocus());
    EXPECT_TRUE(converterShown());
    EXPECT_EQ(labelColour(calc::kHexadecimalLabel), kBlue);
    EXPECT_NE(labelColour(calc::kDecimalLabel), kBlue);
    // The caret stands behind both characters of FF, so typing can go on at once.
    EXPECT_EQ(display()->cursorPosition(), 2);
    // Converts what is shown in the base that is active: FF in hexadecimal is 377 in octal, and
    // both are 255.
    QTest::mouseClick(child<QLabel>(calc::kOctalLabel), Qt::LeftButton);
    EXPECT_EQ(text(), QStringLiteral("377"));
    QTest::keyClick(display(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(text(), QStringLiteral("255")) << "the labels have keys as well";

    // Hexadecimal keys; leaving the display hides the box and makes decimal active again.
    QTest::keyClick(display(), Qt::Key_H, Qt::AltModifier);
    // The f is typed in lower case and shown as a capital. The + leaves the number in the display,
    // so 1F is still there.
    QTest::keyClicks(display(), QStringLiteral("1f+"));
    EXPECT_EQ(text(), QStringLiteral("1F"));
    // The click takes the focus away first, so decimal is active again before the sign is changed.
    clickCaptions(QStringLiteral("+/-"));
    EXPECT_FALSE(converterShown());
    EXPECT_EQ(labelColour(calc::kDecimalLabel), kBlue);
    EXPECT_EQ(text(), QStringLiteral("-1")) << "\"1F\" reads as 1 in decimal";

    // After a restart too.
    open();
    // The unlock is kept in the settings and not in the tab, so it holds for a newly built tab
    // without the logo window.
    focusDisplay();
    EXPECT_TRUE(converterShown());
}

// "Error!" is no number in any base: a base switch on it used to read its "E" as a hexadecimal
// digit ("Error!" in hexadecimal, "O": "16") or its nothing as 0 ("Error!", "H": "0").
TEST_F(CalcTabTest, BaseSwitchOnErrorLeavesError)
{
    // Unlocks the converter through its stored setting, without a logo window.
    ASSERT_TRUE(shell_.store("DHO", QStringLiteral("1")));
    // 3000000000 lies above 2147483647, the largest signed 32-bit number. Twenty hexadecimal
    // digits are 80 bits, and twelve octal sevens are 36.
    const struct {
        const char* base;   // the label that makes the base active
        const char* typed;  // a number of that base too large for 32 bits
        const char* faulty; // the switch that fails on it
    } cases[] = {
        {calc::kDecimalLabel, "3000000000", calc::kHexadecimalLabel},
        {calc::kHexadecimalLabel, "ffffffffffffffffffff", calc::kDecimalLabel},
        {calc::kOctalLabel, "777777777777", calc::kDecimalLabel},
    };
    const char* labels[] = {calc::kDecimalLabel, calc::kHexadecimalLabel, calc::kOctalLabel};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // A new tab for each case, so that it starts in decimal and with no error left from the
        // case before.
        open();
        focusDisplay();
        ASSERT_TRUE(converterShown());
        QTest::mouseClick(child<QLabel>(c.base), Qt::LeftButton);
        QTest::keyClicks(display(), QLatin1String(c.typed));
        QTest::mouseClick(child<QLabel>(c.faulty), Qt::LeftButton);
        ASSERT_EQ(text(), QStringLiteral("Error!"));
        EXPECT_EQ(labelColour(c.base), kBlue) << "a failed switch keeps the base";

        // Two rules differ here: a switch that fails on a number keeps the old base, while a
        // switch made when "Error!" is already shown leaves the text but does change the base.
        for (const char* label : labels) {
            QTest::mouseClick(child<QLabel>(label), Qt::LeftButton);
            EXPECT_EQ(text(), QStringLiteral("Error!")) << "after " << label;
            EXPECT_EQ(labelColour(label), kBlue) << label;
        }
        // The next key starts a new number, in the base last clicked (octal).
        QTest::keyClicks(display(), QStringLiteral("17"));
        EXPECT_EQ(text(), QStringLiteral("17"));
        QTest::mouseClick(child<QLabel>(calc::kDecimalLabel), Qt::LeftButton);
        // The labels ended with octal, so the 17 was an octal number: 1 x 8 + 7 = 15.
        EXPECT_EQ(text(), QStringLiteral("15"));
    }
}

// ---- inside the main window ----

class CalcInMainWindowTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        // This override hides the base's SetUp from gtest, so it has to be called here, ahead of
        // the seeding.
        MainWindowFixture::SetUp();
        seedLaterStart();
    }

    // Shows the main window with the Calc tab in front.
    void showCalc()
    {
        // Callers run start() first, since the window is used here without a check.
        window_->showMainWindow();
        // Widgets of a window that is not active do not get the keyboard focus, so the tests that
        // type have to wait for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->tabs()->setCurrentIndex(2);
    }
};

// The two buttons come back enabled when the stored memory is a number other than 0. A missing, an
// empty and a zero value leave them disabled.
TEST_F(CalcInMainWindowTest, MemoryButtonsAfterARestart)
{
    const struct {
        const char* stored; // nullptr: never stored
        bool enabled;
    } cases[] = {{nullptr, false}, {"0", false}, {"", false}, {"7", true}, {"12.5", true}};
    // The cases share one set of settings, and nothing takes a value out again, so the case
    // without a stored value has to be the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            settings_->writeSetting(store::keys::calcMemory, QLatin1String(c.stored));
        // Starts the program anew for each case, so that the buttons are set from what has just
        // been stored.
        start().tabs(); // the pages are built when first needed
        EXPECT_EQ(child<QPushButton>(calc::kMemoryRecallButton)->isEnabled(), c.enabled);
        EXPECT_EQ(child<QPushButton>(calc::kMemoryClearButton)->isEnabled(), c.enabled);
    }
}

// Index 2 is the third page, counted from 0. The other tests inside the main window reach the
// calculator by that index.
TEST_F(CalcInMainWindowTest, TheTabSitsInThirdPlace)
{
    TrayWindow& w = start();
    EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("Calc"));
    EXPECT_TRUE(w.tabs()->widget(2)->isAncestorOf(child<QLineEdit>(calc::kDisplay)));
}

// Checks Escape against the real window and not a counter: the window hides, and the calculation
// is still there on return.
TEST_F(CalcInMainWindowTest, EscapeInTheDisplayMinimises)
{
    TrayWindow& w = start();
    showCalc();
    QTest::mouseClick(child<QPushButton>(calc::kDigitButtons[7]), Qt::LeftButton);
    auto* display = child<QLineEdit>(calc::kDisplay);
    QTest::mouseClick(display, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->hasFocus(); }));
    QTest::keyClicks(display, QStringLiteral("+1="));
    QTest::keyClick(display, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // 7 + 1 had been worked out before Escape, and hiding the window leaves the 8 in place.
    EXPECT_EQ(display->text(), QStringLiteral("8"));

    // The user works elsewhere and comes back: the calculation goes on where it stood.
    QWidget elsewhere;
    // Another window has to become active, so that coming back is a real change of windows and not
    // just a second show.
    ASSERT_TRUE(showActive(&elsewhere));
    showCalc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->hasFocus(); }));
    // The 8 was not emptied when the focus returned, so + takes it as the first number and the
    // result is 10.
    QTest::keyClicks(display, QStringLiteral("+2="));
    EXPECT_EQ(display->text(), QStringLiteral("10"));
}

// The whole way: the information window's icon opens the logo window over it, and from the next
// time the display gets the focus the converter shows; the program's end closes the logo window.
TEST_F(CalcInMainWindowTest, TheInformationWindowsIconUnlocksTheConverter)
{
    TrayWindow& w = start();
    showCalc();
    auto* display = child<QLineEdit>(calc::kDisplay);
    QTest::mouseClick(display, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->hasFocus(); }));
    EXPECT_FALSE(child<QLabel>(calc::kDecimalLabel)->isVisible());
    // Moves the focus off the display. It has to be gained anew later on, because that is when the
    // unlock is looked at.
    QTest::mouseClick(child<QPushButton>(calc::kClearEntryButton), Qt::LeftButton);

    w.openInfoWindow();
    QWidget* about = nullptr;
    // Looks through the application's top-level windows by object name. Hidden ones do not count,
    // as the object of a closed window may still exist.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(names::about::kWindow) && top->isVisible())
            about = top;
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about->findChild<QWidget*>(QLatin1String(names::about::kProgramIcon)), Qt::LeftButton);
    QList<QWidget*> logos;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(names::logoWindow::kWindow) && top->isVisible())
            logos.append(top);
    // Exactly one is expected, which also makes taking the first entry below valid.
    ASSERT_EQ(logos.size(), 1);
    QPointer<QWidget> logo = logos.front();
    EXPECT_EQ(logo->geometry(), about->geometry()) << "it covers the information window exactly";
    EXPECT_EQ(settings_->readSetting(store::keys::converterUnlocked), QStringLiteral("1"));
    // Asks for the logo window a second time while the first is still open; the count below has to
    // stay at one.
    w.openLogoWindow(about);
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        open += top->objectName() == QLatin1String(names::logoWindow::kWindow) && top->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1) << "one at a time";

    showCalc();
    // The focus was on the CE button, so this click is the gain that makes the converter appear.
    QTest::mouseClick(display, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->hasFocus(); }));
    EXPECT_TRUE(child<QLabel>(calc::kDecimalLabel)->isVisible());
    EXPECT_TRUE(child<QFrame>(calc::kConverterFrame)->isVisible());

    w.exitProgram();
    // The window may have been deleted or just hidden by then, and both count as closed. The
    // guarded pointer makes the check possible either way.
    EXPECT_TRUE(logo.isNull() || !logo->isVisible());
}

// Every button where the layout puts it (six columns a button width and a gap apart), inside the
// tab, over no other control, with its caption in full.
TEST_F(CalcInMainWindowTest, LayoutFollowsTheGridAndCutsNothingOff)
{
    TrayWindow& w = start();
    showCalc();
    QWidget* page = w.tabs()->widget(2);
    // Sizes are given in twips and converted for the page, so the comparison follows its
    // resolution and not fixed pixel numbers.
    const QSize button = pixelSizeFromTwips(page, 732, 372);
    // The distance from one column to the next, 108 twips more than a button is wide. At 15 twips
    // per pixel it is 56 pixels, so the last column starts 280 pixels right of the first.
    const int pitch = pixelSizeFromTwips(page, 840, 0).width();
    // A geometry is relative to the widget's parent, so the comparisons below hold between
    // controls of the same parent.
    auto at = [&](const char* name) { return child<QWidget>(name)->geometry(); };

    // The rows from top to bottom. In the first one the converter's frame fills a button's place,
    // so it is held to the button size as well.
    const char* grid[5][6] = {
        {calc::kMemoryStoreButton, calc::kMemoryRecallButton, calc::kMemoryClearButton, calc::kConverterFrame,
         calc::kClearEntryButton, calc::kBackspaceButton},
        {calc::kReciprocalButton, calc::kSquareRootButton, calc::kDigitButtons[7], calc::kDigitButtons[8],
         calc::kDigitButtons[9], calc::kAddButton},
        {calc::kPowerButton, calc::kSquareButton, calc::kDigitButtons[4], calc::kDigitButtons[5],
         calc::kDigitButtons[6], calc::kSubtractButton},
        {calc::kNaturalLogButton, calc::kPercentButton, calc::kDigitButtons[1], calc::kDigitButtons[2],
         calc::kDigitButtons[3], calc::kMultiplyButton},
        {calc::kExponentialButton, calc::kPiButton, calc::kDigitButtons[0], calc::kPointButton,
         calc::kChangeSignButton, calc::kDivideButton},
    };
    const QPoint origin = at(calc::kMemoryStoreButton).topLeft();
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(grid[row][column]);
            const QRect r = at(grid[row][column]);
            EXPECT_EQ(r.size(), button);
            // Measured from the first column and not from the neighbour, so small rounding errors
            // cannot add up unnoticed across a row.
            EXPECT_EQ(r.x() - origin.x(), column * pitch);
            EXPECT_EQ(r.y(), at(grid[row][0]).y());
        }
    }
    EXPECT_EQ(at(calc::kEqualsButton).size(), pixelSizeFromTwips(page, 1572, 432));
    EXPECT_EQ(at(calc::kEqualsButton).x(), at(calc::kChangeSignButton).x());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below it:
    // the two buttons touch without a gap.
    EXPECT_EQ(at(calc::kCmToInButton).bottom() + 1, at(calc::kInToCmButton).top())
        << "two small buttons one over the other";
    EXPECT_EQ(at(calc::kKgToLbButton).x(), at(calc::kDigitButtons[0]).x());
    EXPECT_EQ(at(calc::kGetNumberButton).size(), pixelSizeFromTwips(page, 2412, 372));
    EXPECT_EQ(at(calc::kCopyResultButton).x(), at(calc::kPointButton).x());
    EXPECT_EQ(at(calc::kCopyResultButton).right(), at(calc::kDivideButton).right());
    EXPECT_EQ(at(calc::kDisplay).left(), at(calc::kMemoryStoreButton).left());
    EXPECT_EQ(at(calc::kDisplay).right(), at(calc::kDivideButton).right()) << "the display spans all columns";

    const QList<QWidget*> controls = page->findChildren<QWidget*>();
    QList<QWidget*> shown;
    // Collects buttons and text boxes, not labels or frames. A control hidden within the page is
    // left out, so the converter's state does not change the count.
    for (QWidget* c : controls)
        if (c->isVisibleTo(page) && (qobject_cast<QPushButton*>(c) || qobject_cast<QLineEdit*>(c)))
            shown.append(c);
    // The display and 38 buttons, as many as the tab order lists. A new control needs this number
    // and that list changed.
    EXPECT_EQ(shown.size(), 39);
    for (QWidget* c : shown) {
        SCOPED_TRACE(c->objectName().toStdString());
        // Mapped into the page's coordinates, since the control's own geometry is relative to its
        // parent.
        const QRect inPage(c->mapTo(page, QPoint(0, 0)), c->size());
        EXPECT_TRUE(page->rect().contains(inPage));
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            const QFontMetrics metrics(b->font());
            // The caption, measured in the button's own font, has to leave at least 4 pixels free
            // across the width; the next check asks the same of the height of its capitals.
            EXPECT_LE(metrics.horizontalAdvance(b->text()) + 4, b->width());
            EXPECT_LE(metrics.capHeight() + 4, b->height());
        } else {
            // The display has no caption to measure, so its size hint serves as the height its
            // text needs.
            EXPECT_GE(c->height(), c->sizeHint().height());
        }
        for (QWidget* other : shown) {
            if (other != c) {
                // Rectangles that just touch do not intersect, which the pairs of small conversion
                // buttons rely on.
                EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            }
        }
    }
}

} // namespace

} // namespace lumarick
