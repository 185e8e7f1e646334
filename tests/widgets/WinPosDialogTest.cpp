/*
 * Tests a dialog for the main window's start position by working its real widgets and reading back
 * labels, scroll bars, stored texts and the window's frame. Positions travel as text in twips: the
 * store fills label and bar, the bar rewrites the label, and OK stores the label's text and moves
 * the window. The fixture holds the shell with its settings and main window, a mover that the
 * dialog calls to move that window, and a guarded pointer to the open dialog. Seed the store
 * before open(), since the dialog loads its values while opening, and fetch child widgets again
 * after it, since open() destroys the previous dialog.
 */
#include "dialogs/WinPosDialog.h"

#include "TestShell.h"
#include "core/Twips.h"
#include "dialogs/WinPosDialogNames.h"
#include "widgets/Placement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace lumarick {

namespace {

namespace winPos = names::winPos;

using test::showActive;
using test::TestShell;

// Shows and moves the test's main window; "Save Window&Position" is enabled while it is shown.
class TestMover : public MainWindowMover {
public:
    explicit TestMover(QWidget& main) : main_(main) {}
    void showMainWindow() override { main_.show(); }
    void moveMainWindow(int leftTwips, int topTwips) override
    {
        moveWindowTwips(&main_, leftTwips, topTwips);
    }
    bool saveEntryEnabled() const override { return main_.isVisible(); }

private:
    // Not owned; the window belongs to the shell, which has to outlive this mover.
    QWidget& main_;
};

class WinPosDialogTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown(), which
    // therefore has to cope with a dialog that was not created.
    void SetUp() override { ASSERT_TRUE(shell_.usable()); }

    void TearDown() override
    {
        // The dialog was given references into shell_ and mover_, so it goes before the fixture's
        // members do. If it has already deleted itself, the QPointer is null and the delete does
        // nothing.
        delete dialog_.data();
        flushDeletes();
    }

    // Replaces any dialog still around, so a loop can call this once per row and get a freshly
    // loaded one. The check is an EXPECT because GoogleTest's ASSERT macros return without a value
    // and do not compile in a function that returns one.
    WinPosDialog* open()
    {
        delete dialog_.data();
        flushDeletes();
        dialog_ = new WinPosDialog(shell_.settings(), shell_.windows, mover_);
        EXPECT_TRUE(showActive(dialog_));
        return dialog_;
    }

    // An axis given as QString() counts as centred. A failed ASSERT leaves this helper but not the
    // calling test.
    void storePosition(const QString& left, const QString& top)
    {
        ASSERT_TRUE(shell_.store("Left", left));
        ASSERT_TRUE(shell_.store("Top", top));
    }

    // deleteLater() merely posts an event for the event loop. Sending those events by hand, with a
    // null receiver for all objects of this thread, finishes off a closed dialog before the next
    // step.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Searches the current dialog, so open() must have run and the dialog must still exist.
    // Pointers from here dangle after the next open().
    template <class Child> Child* child(const char* name)
    {
        return test::namedChild<Child>(dialog_.data(), name);
    }
    QLabel* label(const char* name) { return child<QLabel>(name); }
    QScrollBar* bar(const char* name) { return child<QScrollBar>(name); }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // The bar maxima as the screen and the main window give them.
    int expectedMaximumX()
    {
        // Uses the dialog's own arithmetic, so comparing a bar with this checks which sizes the
        // dialog feeds in; the arithmetic itself is pinned by fixed numbers in the first test.
        return WinPosDialog::scrollMaximum(screenTwips(&shell_.main()).width,
                                           windowSizeTwips(&shell_.main()).width());
    }
    int expectedMaximumY()
    {
        return WinPosDialog::scrollMaximum(screenTwips(&shell_.main()).height,
                                           windowSizeTwips(&shell_.main()).height());
    }

    // Where a position in twips lands in pixels.
    QPoint pixels(int leftTwips, int topTwips)
    {
        // At 15 twips per pixel, 1500 and 900 twips become pixel 100, 60. Ties round to the even
        // pixel.
        const ScreenTwips t = screenTwips(&shell_.main());
        return {static_cast<int>(roundHalfEven(leftTwips / t.twipsPerPixelX)),
                static_cast<int>(roundHalfEven(topTwips / t.twipsPerPixelY))};
    }

    // The main window's middle lies on the screen's middle, to the pixel.
    void expectMainCentred()
    {
        // Measured on the whole screen, not the area left free by task bars. QRect::center() drops
        // half pixels, so on a 1024 pixel wide screen starting at 0 it gives 511; the tolerance of
        // one pixel absorbs that.
        const QRect screen = shell_.main().screen()->geometry();
        const QPoint off = shell_.main().frameGeometry().center() - screen.center();
        EXPECT_LE(std::abs(off.x()), 1) << off.x();
        EXPECT_LE(std::abs(off.y()), 1) << off.y();
    }

    // Members are built in this order and destroyed in reverse: mover_ takes shell_.main() in its
    // initialiser, so shell_ has to stay above it.
    TestShell shell_;
    TestMover mover_{shell_.main()};
    // Turns null by itself when the dialog is destroyed, which is why closed dialogs are tested
    // with "dialog_ && dialog_->isVisible()": destroyed and merely hidden both count as closed.
    QPointer<WinPosDialog> dialog_;
};

TEST_F(WinPosDialogTest, ScrollMaximumIsScreenMinusWindowWithinTheBarsRange)
{
    // A 1024 × 768 screen at 15 twips per pixel and the main window of 5412 × 6372 twips.
    EXPECT_EQ(WinPosDialog::scrollMaximum(15360, 5412), 9948);
    EXPECT_EQ(WinPosDialog::scrollMaximum(11520, 6372), 5148);
    // 11520.5 - 6372 = 5148.5 goes down to 5148, while 5149.5 in the next line goes up to 5150.
    EXPECT_EQ(WinPosDialog::scrollMaximum(11520.5, 6372), 5148); // ties to even
    EXPECT_EQ(WinPosDialog::scrollMaximum(11521.5, 6372), 5150);
    EXPECT_EQ(WinPosDialog::scrollMaximum(5000, 5412), 0);       // window wider than the screen
    EXPECT_EQ(WinPosDialog::scrollMaximum(600000, 5412), 32767); // beyond what a bar can hold
}

TEST_F(WinPosDialogTest, StoredCentredShowsCenteredAndOkCentresTheMainWindow)
{
    // Moves the window off the middle first; otherwise the centring check at the end could pass
    // without OK having done anything.
    shell_.main().move(0, 0);
    open();
    EXPECT_EQ(label(winPos::kXValue)->text(), QStringLiteral("Centered"));
    EXPECT_EQ(label(winPos::kYValue)->text(), QStringLiteral("Centered"));
    EXPECT_EQ(bar(winPos::kXBar)->value(), 0);
    EXPECT_EQ(bar(winPos::kYBar)->value(), 0);
    EXPECT_EQ(bar(winPos::kXBar)->maximum(), expectedMaximumX());
    EXPECT_EQ(bar(winPos::kYBar)->maximum(), expectedMaximumY());
    EXPECT_TRUE(shell_.main().isVisible());

    // Enter is OK, the default button, wherever the focus is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shell_.stored("Left"), QString());
    EXPECT_EQ(shell_.stored("Top"), QString());
    expectMainCentred();
    EXPECT_FALSE(dialog_ && dialog_->isVisible());
}

// What a stored value shows in the label and the bar, and what OK stores again, on either axis.
TEST_F(WinPosDialogTest, StoredValueLoadsIntoLabelAndBar)
{
    // Label and bar are separate expectations because they part for values outside the bar's
    // range: the label keeps the number while the bar rests at 0. What OK stores follows the
    // label, so such a value is not overwritten with the bar's 0.
    struct Case {
        QString stored;
        QString label;
        int bar;
        QString storedByOk;
    };
    shell_.main().show(); // the maxima count the main window's frame, which it has once shown
    for (const bool xAxis : {true, false}) {
        const int max = xAxis ? expectedMaximumX() : expectedMaximumY();
        // The rows with 1500 need a bar that reaches beyond it; on a smaller range they would load
        // as values above the maximum, with the bar at 0.
        ASSERT_GT(max, 1500);
        const QString atMax = QString::number(max);
        const QString aboveMax = QString::number(max + 1);
        const Case cases[] = {
            {"1500", "1500", 1500, "1500"},
            {"0", "Centered", 0, ""}, // 0 means centred, and is stored as
                                      // such
            {"1500.5", "1500", 1500, "1500"},
            {" 1210", "1210", 1210, "1210"},
            {atMax, atMax, max, atMax},
            {aboveMax, aboveMax, 0, aboveMax}, // say, saved on a larger screen: kept as it was
            {"-50", "-50", 0, "-50"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE((xAxis ? "X " : "Y ") + c.stored.toStdString());
            // Both keys are written for every row, so the axis not under test is centred and keeps
            // nothing from an earlier row or from the X pass.
            if (xAxis)
                storePosition(c.stored, QString());
            else
                storePosition(QString(), c.stored);
            open();
            QLabel* value = label(xAxis ? winPos::kXValue : winPos::kYValue);
            QScrollBar* axis = bar(xAxis ? winPos::kXBar : winPos::kYBar);
            EXPECT_EQ(value->text(), c.label);
            EXPECT_EQ(axis->value(), c.bar);

            click(winPos::kOkButton);
            EXPECT_EQ(shell_.stored(xAxis ? "Left" : "Top"), c.storedByOk);
            EXPECT_EQ(shell_.stored(xAxis ? "Top" : "Left"), QString());
            EXPECT_FALSE(dialog_ && dialog_->isVisible());
            const QPoint at = shell_.main().frameGeometry().topLeft();
            // A centred axis has no number to convert. For the others the label's number is
            // expected as the position, even outside the bar's range: -50 twips at 15 per pixel is
            // -3.33, so pixel -3.
            if (c.label != QLatin1String("Centered")) {
                const int twips = static_cast<int>(roundHalfEven(c.label.toDouble()));
                // The same number is converted for both axes, but just the axis under test is
                // compared, as the other one is centred.
                const QPoint expected = pixels(twips, twips);
                EXPECT_EQ(xAxis ? at.x() : at.y(), xAxis ? expected.x() : expected.y());
            }
        }
    }
}

TEST_F(WinPosDialogTest, StepOptionsSetTheStepsOfBothBars)
{
    enum Action { ArrowKey, SingleStep, PageStep };
    struct Case {
        const char* option;
        Action action;
        const char* label;
        int single;
        int page;
    };
    const Case cases[] = {
        {winPos::kFineSteps, ArrowKey, "1510", 10, 100},
        {winPos::kFineSteps, SingleStep, "1510", 10, 100},
        {winPos::kFineSteps, PageStep, "1600", 10, 100},
        {winPos::kGrossSteps, ArrowKey, "1600", 100, 1000},
        {winPos::kGrossSteps, SingleStep, "1600", 100, 1000},
        {winPos::kGrossSteps, PageStep, "2500", 100, 1000},
    };
    // From 1500, fine steps lead to 1510 or 1600 and gross steps to 1600 or 2500, so the X bar's
    // maximum must be at least 2500. Y starts at another value to show that it stays put.
    storePosition(QStringLiteral("1500"), QStringLiteral("900"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.action));
        open();
        // Also holds for the rows that follow a gross choice: a reopened dialog starts with fine
        // steps again.
        EXPECT_TRUE(child<QRadioButton>(winPos::kFineSteps)->isChecked());
        click(c.option);
        QScrollBar* x = bar(winPos::kXBar);
        if (c.action == ArrowKey) {
            x->setFocus();
            // Clicking the option may have moved the focus, and the key press is meant for the
            // bar, so wait until it has the focus.
            WAIT_TRUE(x->hasFocus());
            QTest::keyClick(x, Qt::Key_Right);
        } else {
            // Runs the bar's own step logic with its current step sizes, without depending on
            // where the style draws arrows and groove.
            x->triggerAction(c.action == SingleStep ? QAbstractSlider::SliderSingleStepAdd
                                                    : QAbstractSlider::SliderPageStepAdd);
        }
        EXPECT_EQ(label(winPos::kXValue)->text(), QLatin1String(c.label));
        EXPECT_EQ(label(winPos::kYValue)->text(), QStringLiteral("900"));
        for (const char* name : {winPos::kXBar, winPos::kYBar}) {
            EXPECT_EQ(bar(name)->singleStep(), c.single) << name;
            EXPECT_EQ(bar(name)->pageStep(), c.page) << name;
        }
    }
}

TEST_F(WinPosDialogTest, ZeroAndCenterWindowMeanCentred)
{
    storePosition(QStringLiteral("1500"), QStringLiteral("900"));
    open();
    // Position 0 doubles as the centred mark, so dragging to the minimum changes the label to a
    // word; one fine step on, 0 + 10 makes it a number again.
    bar(winPos::kXBar)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(label(winPos::kXValue)->text(), QStringLiteral("Centered"));
    EXPECT_EQ(label(winPos::kYValue)->text(), QStringLiteral("900"));
    bar(winPos::kXBar)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(label(winPos::kXValue)->text(), QStringLiteral("10"));

    click(winPos::kCentreButton);
    EXPECT_EQ(label(winPos::kXValue)->text(), QStringLiteral("Centered"));
    EXPECT_EQ(label(winPos::kYValue)->text(), QStringLiteral("Centered"));
    EXPECT_EQ(bar(winPos::kXBar)->value(), 0);
    EXPECT_EQ(bar(winPos::kYBar)->value(), 0);
    EXPECT_EQ(shell_.stored("Left"), QStringLiteral("1500")); // nothing stored before OK

    click(winPos::kOkButton);
    EXPECT_EQ(shell_.stored("Left"), QString());
    EXPECT_EQ(shell_.stored("Top"), QString());
    expectMainCentred();
}

// Apply moves without storing; Cancel (or Escape) puts a shown main window back where the store
// says and leaves a hidden one alone.
TEST_F(WinPosDialogTest, ApplyThenCancelReturnsToTheStoredPlace)
{
    enum How { CancelClick, Escape };
    struct Case {
        How how;
        bool mainHiddenBeforeCancel;
    };
    // Off the topmost band, so that closing the dialog does not show a hidden main window.
    ASSERT_TRUE(shell_.store("AlwaysOnTop", QStringLiteral("2")));
    for (const Case c : {Case{CancelClick, false}, Case{Escape, false}, Case{CancelClick, true}}) {
        SCOPED_TRACE(std::to_string(c.how) + (c.mainHiddenBeforeCancel ? " hidden" : ""));
        storePosition(QStringLiteral("1500"), QStringLiteral("900"));
        open();
        // Applied and stored positions differ on both axes, so the later checks can tell which of
        // the two the window stands at.
        bar(winPos::kXBar)->setValue(3000);
        bar(winPos::kYBar)->setValue(1200);
        click(winPos::kApplyButton);
        EXPECT_EQ(shell_.main().frameGeometry().topLeft(), pixels(3000, 1200));
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(shell_.stored("Left"), QStringLiteral("1500"));
        EXPECT_EQ(shell_.stored("Top"), QStringLiteral("900"));

        if (c.mainHiddenBeforeCancel)
            shell_.main().hide();
        if (c.how == CancelClick) {
            click(winPos::kCancelButton);
        } else {
            // The key goes to the application's focus widget, which is null when none of its
            // windows is active, so the dialog is brought to the front again after Apply.
            ASSERT_TRUE(showActive(dialog_));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        EXPECT_FALSE(dialog_ && dialog_->isVisible());
        EXPECT_EQ(shell_.main().isVisible(), !c.mainHiddenBeforeCancel);
        // A hidden window stays where Apply put it; a shown one goes back to the stored place, at
        // 15 twips per pixel from 200, 80 to 100, 60.
        EXPECT_EQ(shell_.main().frameGeometry().topLeft(),
                  c.mainHiddenBeforeCancel ? pixels(3000, 1200) : pixels(1500, 900));
        EXPECT_EQ(shell_.stored("Left"), QStringLiteral("1500"));
        EXPECT_EQ(shell_.stored("Top"), QStringLiteral("900"));
        shell_.main().show();
    }
}

TEST_F(WinPosDialogTest, CancelCentresAnAxisStoredAsCentred)
{
    // One centred and one numbered axis show that Cancel restores them independently; Apply first
    // pulls X away from the middle.
    storePosition(QString(), QStringLiteral("900"));
    open();
    bar(winPos::kXBar)->setValue(3000);
    click(winPos::kApplyButton);
    click(winPos::kCancelButton);
    const QRect screen = shell_.main().screen()->geometry();
    EXPECT_LE(std::abs(shell_.main().frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_EQ(shell_.main().frameGeometry().top(), pixels(0, 900).y());
}

// A stored text that is no number: OK still stores both labels but neither moves the main window
// nor closes; Apply does not move it either.
TEST_F(WinPosDialogTest, NonNumericValueStopsBeforeTheMove)
{
    storePosition(QStringLiteral("abc"), QStringLiteral("900"));
    open();
    EXPECT_EQ(label(winPos::kXValue)->text(), QStringLiteral("abc"));
    EXPECT_EQ(bar(winPos::kXBar)->value(), 0);
    // Taken after open(), which may show the main window, so that later differences can come only
    // from the buttons.
    const QPoint before = shell_.main().frameGeometry().topLeft();

    // Y now holds a valid new number, yet Apply must not move the window on that axis alone: one
    // unreadable axis blocks the whole move.
    bar(winPos::kYBar)->setValue(1200);
    click(winPos::kApplyButton);
    EXPECT_EQ(shell_.main().frameGeometry().topLeft(), before);

    click(winPos::kOkButton);
    EXPECT_EQ(shell_.stored("Left"), QStringLiteral("abc"));
    EXPECT_EQ(shell_.stored("Top"), QStringLiteral("1200"));
    EXPECT_EQ(shell_.main().frameGeometry().topLeft(), before);
    // An ASSERT, because the next line dereferences the pointer, which would be null if OK had
    // destroyed the dialog.
    ASSERT_TRUE(dialog_);
    EXPECT_TRUE(dialog_->isVisible());

    // Moving the bar gives the axis a number again, and OK goes through.
    bar(winPos::kXBar)->setValue(1500);
    click(winPos::kOkButton);
    EXPECT_EQ(shell_.stored("Left"), QStringLiteral("1500"));
    EXPECT_EQ(shell_.main().frameGeometry().topLeft(), pixels(1500, 1200));
    EXPECT_FALSE(dialog_ && dialog_->isVisible());
}

// With "AlwaysOnTop" "1" the main window is shown and leaves the topmost band while the dialog is
// open, and returns to it when the dialog closes; with "2" the band is left alone.
TEST_F(WinPosDialogTest, OnTopRuleForTheMainWindow)
{
    struct Case {
        const char* alwaysOnTop;
        bool topmostBefore;
        bool topmostWhileOpen;
        bool topmostAfter;
    };
    // The last row makes sure that "2" does not put a normal window into the topmost band either.
    const Case cases[] = {{"1", true, false, true}, {"2", true, true, true}, {"2", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alwaysOnTop) + (c.topmostBefore ? " topmost" : ""));
        ASSERT_TRUE(shell_.store("AlwaysOnTop", QLatin1String(c.alwaysOnTop)));
        // Hidden first, so that finding it visible afterwards proves that opening the dialog
        // showed it.
        shell_.main().hide();
        setTopmostHint(&shell_.main(), c.topmostBefore);

        open();
        EXPECT_TRUE(shell_.main().isVisible());
        EXPECT_EQ(isTopmost(&shell_.main()), c.topmostWhileOpen);
        click(winPos::kCancelButton);
        EXPECT_EQ(isTopmost(&shell_.main()), c.topmostAfter);
        // QWidget::setWindowFlags() hides a window, so a topmost hint changed that way needs a
        // show() afterwards; this catches a main window lost on closing.
        EXPECT_TRUE(shell_.main().isVisible());
    }
}

TEST_F(WinPosDialogTest, TabFollowsTheVisualOrder)
{
    open();
    bar(winPos::kXBar)->setFocus();
    WAIT_TRUE(bar(winPos::kXBar)->hasFocus());
    // Starts at the X bar and ends there, so the full circle is covered. Gross steps is not in the
    // list because Tab stops at the checked button of a radio group; arrow keys move within it.
    for (const char* name : {winPos::kYBar, winPos::kFineSteps, winPos::kCentreButton, winPos::kOkButton,
                             winPos::kApplyButton, winPos::kCancelButton, winPos::kXBar}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog_->findChild<QWidget*>(QLatin1String(name))) << name;
    }
}

TEST_F(WinPosDialogTest, NothingIsCutOff)
{
    // 32767 is the highest maximum scrollMaximum() gives, and a number beyond the current bar's
    // range still appears in the label, so this tries a five-digit number and the word side by
    // side.
    storePosition(QStringLiteral("32767"), QStringLiteral("Centered"));
    open();
    test::expectNothingCutOff(dialog_);
}

TEST_F(WinPosDialogTest, AllSixEtchedLinesAreThere)
{
    open();
    for (const char* name : {winPos::kTopSeparator, winPos::kBottomSeparator, winPos::kAxesSeparator,
                             winPos::kStepsSeparator, winPos::kCentreSeparator, winPos::kButtonsSeparator}) {
        auto* line = dialog_->findChild<QFrame*>(QLatin1String(name));
        // Stops at a missing line before it is dereferenced. The visibility check below relies on
        // open(), as a child is not visible until its window is shown.
        ASSERT_NE(line, nullptr) << name;
        EXPECT_TRUE(line->isVisible()) << name;
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken) << name;
    }
}

} // namespace

} // namespace lumarick
