/*
 * Drives the Timer tab with simulated mouse, key, clipboard and drop events, first as a window of
 * its own and then inside the main window. The fake clock moves when a test advances it, so
 * countdowns, alarm times and wake-up counts come out the same on each run. The first fixture
 * builds the tab over a test shell, and its helpers fill the time boxes, arm the Timer and read
 * the state back from captions. The second puts the clock in place before start() brings up the
 * main window. Message windows are top-level widgets that can outlast a test, so both TearDown
 * methods delete them.
 */
#include "timer/TimerTab.h"

#include "MainWindowFixture.h"
#include "TestShell.h"
#include "platform/QtClipboard.h"
#include "shell/TrayIcon.h"
#include "shell/TrayIconNames.h"
#include "shell/TrayWindow.h"
#include "store/SqliteHive.h"
#include "timer/MessageWindow.h"
#include "timer/MessageWindowNames.h"
#include "timer/TimerTabNames.h"
#include "unit/FakeClock.h"
#include "unit/FakePrompt.h"
#include "widgets/Placement.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick {

namespace {

namespace timer = names::timer;

namespace trayMenu = names::trayMenu;

using test::FakeClock;
using test::openWindow;
using test::showActive;
using test::TestShell;

// Finds message windows by object name, as they may still be open when a test ends. Posted
// deferred deletes are then run by hand: no event loop turns between two tests, so a window
// waiting on deleteLater() could otherwise still be found by the next one.
void closeMessageWindows()
{
    // The list is returned by value, so deleting a window inside the loop does not change what is
    // looped over.
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all)
        if (w->objectName() == QLatin1String(names::messageWindow::kWindow))
            delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tab on its own, as a window of its own, over a test shell and a clock the test moves.
class TimerTabTest : public ::testing::Test {
protected:
    // The tab has to be the active window, because Qt's keyboard focus depends on it and the focus
    // checks would fail without it. A failed ASSERT in here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(shell_.usable());
        tab_ = std::make_unique<TimerTab>(shell_.settings(), shell_.windows, clipboard_, clock_);
        ASSERT_TRUE(showActive(tab_.get()));
    }

    void TearDown() override
    {
        // The tab goes first, so that it cannot reach for a message window that has just been
        // deleted.
        tab_.reset();
        closeMessageWindows();
    }

    template <class Child> Child* child(const char* name)
    {
        return test::namedChild<Child>(tab_.get(), name);
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    QPlainTextEdit* message() { return child<QPlainTextEdit>(timer::kMessageBox); }
    void click(const char* name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    // Gives the texts as shown, such as "1 2 3" in Timer mode. Watch mode pads with a zero, so 2
    // minutes would read "02" there.
    QString boxes()
    {
        return box(timer::kHoursBox)->text() + QLatin1Char(' ') + box(timer::kMinutesBox)->text() +
               QLatin1Char(' ') + box(timer::kSecondsBox)->text();
    }
    // Reads the state from the button the user sees, not from the watch behind it. The caption has
    // to begin with "Stop" while the Timer runs, or this helper no longer works.
    bool armed()
    {
        return child<QPushButton>(timer::kActivateButton)->text().startsWith(QLatin1String("Stop"));
    }

    // Sets a box the way a user does: a click empties it, then the keys, then Tab leaves it.
    void type(const char* name, const char* keys)
    {
        // The click also gives the box the focus, so the Tab below really leaves it. Leaving is
        // what rewrites the value in the mode's form.
        click(name);
        QTest::keyClicks(box(name), QLatin1String(keys));
        QTest::keyClick(box(name), Qt::Key_Tab);
    }
    // The button comes last because touching a time box stops a running Timer. For the same reason
    // this works on an armed Timer: the first box stops it, and the final click arms it anew
    // instead of stopping it.
    void armTimer(const char* h, const char* m, const char* s)
    {
        type(timer::kHoursBox, h);
        type(timer::kMinutesBox, m);
        type(timer::kSecondsBox, s);
        click(timer::kActivateButton);
        ASSERT_TRUE(armed());
    }
    QString stored() { return shell_.settings().readSetting(store::keys::timerMessage); }

    // Members are destroyed in reverse order. The shell, the clipboard and the clock stand before
    // tab_ because its constructor is handed them, and so they outlive it.
    TestShell shell_;
    QtClipboard clipboard_;
    // Starts 400 ms into a second, so the next change of the second is 600 ms away. Ticks that
    // follow the second can thus be told from a plain interval of 1000 ms.
    FakeClock clock_{QDateTime(QDate(2024, 6, 12), QTime(11, 46, 20, 400))};
    std::unique_ptr<TimerTab> tab_;
};

} // namespace

TEST_F(TimerTabTest, LeavingTheMinutesBoxWritesItInTheModesWay)
{
    // The modes alternate because the button of the current mode is disabled: the tab starts in
    // Timer mode and the first case asks for Watch. An empty box counts as 0, and 75 minutes are
    // cut to 59.
    struct Case {
        bool watch;
        const char* typed;
        const char* shown;
    } cases[] = {
        {true, "7", "07"}, {false, "07", "7"}, {true, "", "00"}, {false, "", "0"}, {true, "75", "59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.watch ? "Watch \"" : "Timer \"") + c.typed + "\"");
        click(c.watch ? timer::kWatchButton : timer::kTimerButton);
        type(timer::kMinutesBox, c.typed);
        EXPECT_EQ(box(timer::kMinutesBox)->text(), QLatin1String(c.shown));
        // Rewriting the text must not hold the focus back; Tab still has to arrive in the next
        // box.
        EXPECT_EQ(QApplication::focusWidget(), box(timer::kSecondsBox));
    }
}

TEST_F(TimerTabTest, TypingLetsInAtMostTwoDigitsAndNoPaste)
{
    QLineEdit* hours = box(timer::kHoursBox);
    click(timer::kHoursBox);
    EXPECT_EQ(hours->text(), QString()) << "touching a box empties it";
    // The letter, the hyphen and the space are refused, 1 and 2 fill the box, and 3 finds no room.
    QTest::keyClicks(hours, QStringLiteral("a1-2 3"));
    EXPECT_EQ(hours->text(), QStringLiteral("12"));
    QTest::keyClick(hours, Qt::Key_Backspace);
    EXPECT_EQ(hours->text(), QStringLiteral("1"));
    // The paste is tried while one place is free, so a refused paste cannot be mistaken for a full
    // box. The 9 typed afterwards proves that the place was there.
    QGuiApplication::clipboard()->setText(QStringLiteral("45"));
    QTest::keyClick(hours, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(hours->text(), QStringLiteral("1"));
    QTest::keyClick(hours, Qt::Key_9);
    EXPECT_EQ(hours->text(), QStringLiteral("19"));
    // The keys that type nothing still work.
    QTest::keyClick(hours, Qt::Key_Home);
    QTest::keyClick(hours, Qt::Key_Delete);
    EXPECT_EQ(hours->text(), QStringLiteral("9"));
}

TEST_F(TimerTabTest, ADroppedTextIsNotFilteredAndArmingClampsIt)
{
    QLineEdit* hours = box(timer::kHoursBox);
    // A fresh box holds "0", which would otherwise stand beside the dropped digits.
    hours->clear();
    QMimeData text;
    text.setText(QStringLiteral("150"));
    // The events go straight to the box, without the system's drag loop, so the enter event has to
    // be sent and accepted before the drop. Both events hold just a pointer to the mime data,
    // which must outlive them.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hours, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hours, &drop);
    ASSERT_EQ(hours->text(), QStringLiteral("150"));
    // Three digits got in by the drop, so arming has to bring the value into range: 150 hours
    // become 99.
    click(timer::kActivateButton);
    EXPECT_EQ(hours->text(), QStringLiteral("99"));
}

TEST_F(TimerTabTest, TouchingATimeBoxOrTheMessageStopsARunningTimer)
{
    for (const char* touched :
         {timer::kHoursBox, timer::kMinutesBox, timer::kSecondsBox, timer::kMessageBox}) {
        SCOPED_TRACE(touched);
        armTimer("1", "2", "3");
        const bool timeBox = QLatin1String(touched) != QLatin1String(timer::kMessageBox);
        // A text edit receives the mouse on its viewport, the child widget covering the scroll
        // area, so the click for the message is sent there.
        QTest::mouseClick(timeBox ? static_cast<QWidget*>(box(touched)) : message()->viewport(),
                          Qt::LeftButton);
        EXPECT_FALSE(armed());
        EXPECT_EQ(child<QPushButton>(timer::kActivateButton)->toolTip(),
                  QStringLiteral("Activate the Timer"));
        if (timeBox)
            EXPECT_TRUE(box(touched)->text().isEmpty()) << "the touched box is emptied";
        else
            EXPECT_EQ(boxes(), QStringLiteral("1 2 3"));
    }

    // Reaching a box with the keyboard stops the Timer too.
    armTimer("0", "5", "0");
    // The click in armTimer() left the focus on the Activate button, so one step back reaches a
    // time box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), box(timer::kSecondsBox)); // "Timer" is disabled in Timer mode
    EXPECT_FALSE(armed());
    EXPECT_EQ(box(timer::kSecondsBox)->text(), QString());
}

TEST_F(TimerTabTest, TheWindowComingBackDoesNotStopTheTimer)
{
    click(timer::kHoursBox);
    QTest::keyClicks(box(timer::kHoursBox), QStringLiteral("1"));
    // Called on the watch itself, because a click on the button would take the focus out of the
    // box. When the window is activated again, Qt gives the box a new focus-in event, and that
    // must not count as the user touching it.
    tab_->watch().activateOrStop(); // armed while the box keeps the focus
    ASSERT_TRUE(armed());

    QWidget other;
    ASSERT_TRUE(showActive(&other));
    ASSERT_TRUE(showActive(tab_.get()));
    EXPECT_EQ(QApplication::focusWidget(), box(timer::kHoursBox));
    EXPECT_TRUE(armed());
    EXPECT_EQ(box(timer::kHoursBox)->text(), QStringLiteral("1"));
}

TEST_F(TimerTabTest, ClearStopsTheTimerAndTheHiddenClearDoesNot)
{
    click(timer::kMessageBox);
    QTest::keyClicks(message(), QStringLiteral("Buy milk"));
    EXPECT_EQ(stored(), QStringLiteral("Buy milk")) << "the message is stored as it is typed";

    // Command44 lies behind Command42; the keyboard reaches it, and brings it forward meanwhile.
    armTimer("0", "1", "0");
    auto* hiddenClear = child<QPushButton>(timer::kClearOnlyButton);
    auto* fromClipboard = child<QPushButton>(timer::kFromClipboardButton);
    // Both buttons fill the same place, so childAt() at the centre tells which of them lies in
    // front.
    EXPECT_EQ(hiddenClear->geometry(), fromClipboard->geometry());
    const QPoint centre = fromClipboard->geometry().center();
    EXPECT_EQ(fromClipboard->parentWidget()->childAt(centre), fromClipboard);
    fromClipboard->setFocus();
    QTest::keyClick(fromClipboard, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), hiddenClear);
    EXPECT_EQ(hiddenClear->parentWidget()->childAt(centre), hiddenClear);
    QTest::keyClick(hiddenClear, Qt::Key_Space);
    EXPECT_EQ(message()->toPlainText(), QString());
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(armed()) << "the hidden Clear clears the message only";
    QTest::keyClick(hiddenClear, Qt::Key_Tab);
    EXPECT_EQ(fromClipboard->parentWidget()->childAt(centre), fromClipboard);

    // This click stops the Timer that is still armed from above, so armTimer() starts it afresh
    // for the visible Clear.
    click(timer::kMessageBox);
    QTest::keyClicks(message(), QStringLiteral("Call Anna"));
    armTimer("0", "1", "0");
    click(timer::kClearButton);
    EXPECT_EQ(message()->toPlainText(), QString());
    EXPECT_EQ(stored(), QString());
    EXPECT_FALSE(armed()) << "Clear clears and stops";
}

TEST_F(TimerTabTest, ClipboardTextsComeInCutAndTheMessageGoesOut)
{
    // The cut falls just behind a character of two UTF-16 units, which stays whole.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text has 16361 + 1 + 3638 = 20000 characters but 20001 UTF-16 units, as the face takes
    // two. A cut after 16362 characters falls right behind the face and leaves 16363 units; a cut
    // after 16362 units would split it in half.
    const QString copied = QString(16361, QLatin1Char('x')) + face + QString(20000 - 16362, QLatin1Char('y'));
    QGuiApplication::clipboard()->setText(copied);
    armTimer("0", "1", "0");
    click(timer::kFromClipboardButton);
    EXPECT_FALSE(armed());
    const QString kept = message()->toPlainText();
    EXPECT_EQ(kept.size(), 16363); // 16362 characters
    EXPECT_TRUE(kept.endsWith(face));
    EXPECT_EQ(stored(), kept);

    message()->setPlainText(QStringLiteral("Back to work"));
    armTimer("0", "1", "0");
    click(timer::kToClipboardButton);
    EXPECT_FALSE(armed());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Back to work"));
}

TEST_F(TimerTabTest, TheClockFollowsEachSecondAndDrivesTheCountdown)
{
    auto* clock = child<QLabel>(timer::kClockLabel);
    const QLocale locale = QLocale::system();
    // Uses the same format function as the tab, so the expected text holds whatever the regional
    // settings of the machine are.
    auto shown = [&](const QTime& t) { return locale.toString(t, TimerWatch::clockFormat(locale)); };
    EXPECT_EQ(clock->text(), shown(QTime(11, 46, 20)));

    click(timer::kMessageBox);
    QTest::keyClicks(message(), QStringLiteral("Tea is ready"));
    armTimer("0", "0", "3");
    // Taken after arming, so the typing and clicking before it do not count.
    const int wakeUpsBefore = clock_.wakeUps();
    clock_.advance(600); // the second changes now: 11:46:21.000
    for (const char* left : {"2", "1", "0"}) {
        // Within 125 ms of each second change the label and the countdown have moved on, once.
        clock_.advance(124);
        EXPECT_EQ(clock->text(), shown(clock_.now().time()));
        EXPECT_EQ(box(timer::kSecondsBox)->text(), QLatin1String(left));
        // Ends exactly on a change of the second. In the third pass that is 11:46:24.000, and
        // there is still no window, because the tick comes shortly after the change. Three seconds
        // therefore take four ticks: 2, 1, 0, and then the firing in the 124 ms stepped below.
        clock_.advance(1000 - 124);
        EXPECT_EQ(openWindow(names::messageWindow::kWindow), nullptr);
    }
    clock_.advance(124);
    QWidget* window = openWindow(names::messageWindow::kWindow);
    ASSERT_NE(window, nullptr);
    // The labels of the message window go by the names kHoursUnit and kMinutesUnit: the first
    // holds the message, the second the time of the firing in hours and minutes.
    EXPECT_EQ(window->findChild<QLabel*>(QLatin1String(timer::kHoursUnit))->text(),
              QStringLiteral("Tea is ready"));
    EXPECT_EQ(window->findChild<QLabel*>(QLatin1String(timer::kMinutesUnit))->text(),
              QStringLiteral("11:46"));
    EXPECT_EQ(boxes(), QStringLiteral("0 0 3")) << "the starting values are back";
    EXPECT_FALSE(armed());
    ASSERT_EQ(shell_.windows.tracked.size(), 1) << "the shutdown closes the message window";
    EXPECT_EQ(shell_.windows.tracked.front().data(), window);

    // One wake-up a second for the clock, and one for the message window's lock.
    clock_.advance(60'000 - 4 * 1000 - 124 + 600);
    // The steps since the first count add up to 600 + 3000 + 124 + 56476 = 60200 ms, from
    // 11:46:20.400 to 11:47:20.600. The second changes 60 times in that span, from 11:46:21 to
    // 11:47:20, and the last 600 ms give the final tick time to come.
    EXPECT_EQ(clock_.wakeUps() - wakeUpsBefore, 60 + 1);
}

TEST_F(TimerTabTest, TheClockSleepsWhileNothingIsArmedAndNobodySeesIt)
{
    auto* clock = child<QLabel>(timer::kClockLabel);
    tab_->hide();
    clock_.advance(1000); // the tick that finds the clock unseen
    int before = clock_.wakeUps();
    clock_.advance(60'000);
    EXPECT_EQ(clock_.wakeUps() - before, 0) << "idle in the tray, the clock wakes nobody";

    // Shown again, it shows the time at once and follows each second.
    ASSERT_TRUE(showActive(tab_.get()));
    const QLocale locale = QLocale::system();
    EXPECT_EQ(clock->text(), locale.toString(clock_.now().time(), TimerWatch::clockFormat(locale)));
    // Ten seconds hold ten changes of the second wherever they start. A higher count would mean
    // that showing the tab had set off a second row of ticks beside the first.
    before = clock_.wakeUps();
    clock_.advance(10'000);
    EXPECT_EQ(clock_.wakeUps() - before, 10);

    // Armed, it counts while hidden too.
    armTimer("0", "0", "5");
    tab_->hide();
    // Five seconds take six ticks, 4 down to 0 and then the firing, so ten seconds are enough.
    clock_.advance(10'000);
    EXPECT_FALSE(armed());
    EXPECT_NE(openWindow(names::messageWindow::kWindow), nullptr);
}

TEST_F(TimerTabTest, ASecondFiringReusesTheOpenMessageWindow)
{
    // There is nothing to count down from 0 0 0, so the first tick fires, at 11:46:21. No message
    // was typed, which is why the window shows the standard text.
    armTimer("0", "0", "0");
    clock_.advance(1000);
    QPointer<QWidget> first = openWindow(names::messageWindow::kWindow);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->findChild<QLabel*>(QLatin1String(timer::kHoursUnit))->text(),
              QStringLiteral("The Timer has reached zero!"));

    ASSERT_TRUE(showActive(tab_.get()));
    click(timer::kWatchButton);
    type(timer::kHoursBox, "11");
    type(timer::kMinutesBox, "46");
    // The clock stands at 11:46:21.400, so this sets the alarm to the very next second.
    type(timer::kSecondsBox, "22");
    click(timer::kActivateButton);
    clock_.advance(1000); // 11:46:22
    EXPECT_EQ(openWindow(names::messageWindow::kWindow), first.data());
    EXPECT_EQ(first->findChild<QLabel*>(QLatin1String(timer::kHoursUnit))->text(),
              QStringLiteral("The defined time has been reached!"));
    // Using the window again must not enter it a second time in the list of windows to close.
    EXPECT_EQ(shell_.windows.tracked.size(), 1);
}

// The tab in the main window: its place, size, names and keyboard order.
class TimerInTrayWindowTest : public test::MainWindowFixture {
protected:
    // The clock has to be in place before a test calls start(), since the window made there is to
    // run on it. The tests call start() themselves, so that they can seed the store first.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        seedLaterStart();
        windowClock_ = &clock_;
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        closeMessageWindows();
    }

    FakeClock clock_{QDateTime(QDate(2024, 6, 12), QTime(11, 46, 20, 400))};
};

TEST_F(TimerInTrayWindowTest, TheStoredMessageIsBackAfterStartUpInAFreshTimer)
{
    seed("MessageEntry", "MessageEntry", "Call Anna\nat noon");
    TrayWindow& w = start();
    // The Timer is the fourth page. The cast gives null for a page of another type, so a changed
    // tab order fails at the assertion and not in a crash further down.
    auto* tab = qobject_cast<TimerTab*>(w.tabs()->widget(3));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("Timer"));
    EXPECT_EQ(tab->findChild<QPlainTextEdit*>(QLatin1String(timer::kMessageBox))->toPlainText(),
              QStringLiteral("Call Anna\nat noon"));
    EXPECT_EQ(tab->watch().mode(), TimerWatch::Mode::Timer);
    EXPECT_FALSE(tab->watch().armed());
    for (const char* name : {timer::kHoursBox, timer::kMinutesBox, timer::kSecondsBox})
        EXPECT_EQ(tab->findChild<QLineEdit*>(QLatin1String(name))->text(), QStringLiteral("0")) << name;
    // Nothing has been started yet, so there is no starting value for Reset to go back to.
    EXPECT_FALSE(tab->findChild<QPushButton*>(QLatin1String(timer::kResetButton))->isEnabled());
}

TEST_F(TimerInTrayWindowTest, ATimerFiresWhileTheWindowIsHiddenAndTheExitClosesItsMessage)
{
    TrayWindow& w = start();
    ASSERT_FALSE(w.isVisible());
    auto* tab = qobject_cast<TimerTab*>(w.tabs()->widget(3));
    ASSERT_NE(tab, nullptr);
    // The main window is hidden, so the watch is fed directly instead of by mouse and keys. Two
    // seconds take three ticks, 1, 0 and the firing at 11:46:23, which the 3000 ms below cover.
    tab->watch().timeBoxEdited(TimerWatch::Box::Seconds, QStringLiteral("2"));
    tab->watch().activateOrStop();
    clock_.advance(3000);
    QWidget* message = openWindow(names::messageWindow::kWindow);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(w.isVisible()) << "the main window stays in the tray";
    EXPECT_FALSE(isTopmost(&w)) << "out of the band while the message is open";

    w.tray().menuEntry(trayMenu::kExit)->trigger();
    EXPECT_EQ(openWindow(names::messageWindow::kWindow), nullptr);
}

TEST_F(TimerInTrayWindowTest, TheTabFitsItsPageAndIsWorkedInVisualOrder)
{
    TrayWindow& w = start();
    w.showMainWindow();
    w.tabs()->setCurrentIndex(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* tab = qobject_cast<TimerTab*>(w.tabs()->widget(3));
    ASSERT_NE(tab, nullptr);
    auto* hiddenClear = tab->findChild<QWidget*>(QLatin1String(timer::kClearOnlyButton));

    struct Control {
        const char* name;
        const char* caption;
        const char* tip;
    } controls[] = {
        {timer::kWatchButton, "Watch", "Activate the Watch Mode"},
        {timer::kTimerButton, "Timer", "Activate the Timer Mode"},
        {timer::kActivateButton, "Activate Timer", "Activate the Timer"},
        {timer::kResetButton, "Reset Timer to starting value", "Reset the Timer to the last starting value"},
        {timer::kFromClipboardButton, "Get text from ClipBoard",
         "Use the current ClipBoard Entry as Message Text"},
        {timer::kClearButton, "Clear", "Clear Message Text field"},
        {timer::kToClipboardButton, "Copy text to ClipBoard",
         "Use the current Message Text as ClipBoard Entry"},
        {timer::kClearOnlyButton, "Clear", "Clear the message text field"},
    };
    // Checked while nothing is armed, because the caption of Activate begins with "Stop" once the
    // Timer runs.
    for (const Control& c : controls) {
        auto* button = tab->findChild<QAbstractButton*>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QLatin1String(c.caption)) << c.name;
        EXPECT_EQ(button->toolTip(), QLatin1String(c.tip)) << c.name;
    }
    const char* frames[][2] = {{timer::kClockFrame, "Current time"},
                               {timer::kModeFrame, "Timer"},
                               {timer::kMessageFrame, "Message"}};
    for (const auto& f : frames)
        EXPECT_EQ(tab->findChild<QGroupBox*>(QLatin1String(f[0]))->title(), QLatin1String(f[1]));
    const char* names[][2] = {{timer::kHoursBox, "Hours"},
                              {timer::kMinutesBox, "Minutes"},
                              {timer::kSecondsBox, "Seconds"},
                              {timer::kMessageBox, "Message"}};
    for (const auto& n : names)
        EXPECT_EQ(tab->findChild<QWidget*>(QLatin1String(n[0]))->accessibleName(), QLatin1String(n[1]));

    // In both modes nothing is cut off; the hidden Clear shares its place by design.
    for (const char* mode : {timer::kTimerButton, timer::kWatchButton}) {
        SCOPED_TRACE(mode);
        // Watch has to come last in this loop: the walk below starts from Watch mode, where
        // "Watch" is disabled and "Timer" is a stop of its own.
        QTest::mouseClick(tab->findChild<QWidget*>(QLatin1String(mode)), Qt::LeftButton);
        hiddenClear->hide();
        test::expectNothingCutOff(&w);
        hiddenClear->show();
    }

    // The keyboard goes through the tab in the order the controls are seen ("Watch" is disabled).
    QStringList order;
    QWidget* first = tab->findChild<QWidget*>(QLatin1String(timer::kHoursBox));
    // Follows Qt's focus chain and keeps what Tab would stop at. The chain also holds disabled
    // widgets, plain containers and Qt's own inner widgets, which have no name or one that begins
    // with "qt_", so these are passed over.
    for (QWidget* f = first; order.size() < 11; f = f->nextInFocusChain()) {
        if (tab->isAncestorOf(f) && f->isEnabled() && f->isVisibleTo(tab) &&
            (f->focusPolicy() & Qt::TabFocus) && !f->objectName().isEmpty() &&
            !f->objectName().startsWith(QLatin1String("qt_")))
            order << f->objectName();
        // The chain is a ring. If it comes back to the start before eleven stops are found, this
        // ends the walk, which would otherwise run forever.
        ASSERT_NE(f->nextInFocusChain(), first);
    }
    EXPECT_EQ(order, (QStringList{timer::kHoursBox, timer::kMinutesBox, timer::kSecondsBox,
                                  timer::kTimerButton, timer::kActivateButton, timer::kResetButton,
                                  timer::kMessageBox, timer::kFromClipboardButton, timer::kClearOnlyButton,
                                  timer::kClearButton, timer::kToClipboardButton}));
}

} // namespace lumarick
