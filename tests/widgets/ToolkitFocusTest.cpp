// Focus that Qt moves by itself (a page switch of the tab control, a focused button being disabled,
// another window in front) must not run the tabs' focus rules; each test reproduces one such move
// in the whole main window and looks at the boxes, the display and the clipboard afterwards.

#include "MainWindowFixture.h"
#include "TestShell.h"
#include "calc/CalcTabNames.h"
#include "core/Settings.h"
#include "lists/ClipTab.h"
#include "lists/ClipTabNames.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "lists/PadTabNames.h"
#include "lists/TodoTab.h"
#include "lists/TodoTabNames.h"
#include "shell/TrayWindow.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "timer/MessageWindowNames.h"
#include "timer/TimerTabNames.h"
#include "unit/FakeClock.h"
#include "unit/FakePrompt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick {

namespace {

namespace messageWindow = names::messageWindow;

namespace timer = names::timer;

namespace calc = names::calc;

namespace todo = names::todo;

namespace pad = names::pad;

namespace clip = names::clip;

using test::FakeClock;
using test::showActive;

enum class Move { TabBar, CtrlTab, OtherWindow };
constexpr Move kMoves[] = {Move::TabBar, Move::CtrlTab, Move::OtherWindow};

const char* moveName(Move move)
{
    switch (move) {
    case Move::TabBar:
        return "tab bar";
    case Move::CtrlTab:
        return "Ctrl+Tab";
    case Move::OtherWindow:
        return "another window";
    }
    return "";
}

// The values are tab indices, passed straight to setCurrentIndex, tabRect and widget, so they have
// to follow the order in which the window adds its pages.
enum Page { ClipPage = 0, PadPage = 1, CalcPage = 2, TimerPage = 3, TodoPage = 4 };

class ToolkitFocusTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        seedLaterStart();
        windowClock_ = &clock_;
        QGuiApplication::clipboard()->clear();
    }

    // The window started, shown and active.
    TrayWindow& start()
    {
        MainWindowFixture::start();
        window_->showMainWindow();
        EXPECT_TRUE(showActive(window_.get()));
        return *window_;
    }

    QTabWidget* tabs() { return window_->tabs(); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    void click(const char* name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    void clickPage(int page)
    {
        QTabBar* bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        EXPECT_EQ(tabs()->currentIndex(), page);
    }
    void ctrlTabTo(int page)
    {
        for (int n = 0; n < 5 && tabs()->currentIndex() != page; ++n) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : tabs();
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        }
        EXPECT_EQ(tabs()->currentIndex(), page);
    }
    // Leaves the page and comes back to it the way the move does; another window in front leaves
    // the page shown and takes the whole window's focus instead.
    void leaveAndComeBack(Move move, int page, int other)
    {
        switch (move) {
        case Move::TabBar:
            clickPage(other);
            clickPage(page);
            break;
        case Move::CtrlTab:
            ctrlTabTo(other);
            ctrlTabTo(page);
            break;
        case Move::OtherWindow: {
            QWidget front;
            front.setWindowTitle(QStringLiteral("another program"));
            ASSERT_TRUE(showActive(&front));
            front.hide();
            ASSERT_TRUE(showActive(window_.get()));
            break;
        }
        }
    }

    FakeClock clock_{QDateTime(QDate(2024, 6, 12), QTime(17, 38, 12))};
};

QString boxes(QLineEdit* h, QLineEdit* m, QLineEdit* s)
{
    return h->text() + QLatin1Char(' ') + m->text() + QLatin1Char(' ') + s->text();
}

} // namespace

TEST_F(ToolkitFocusTest, WatchDisablingItsFocusedButtonKeepsTheHours)
{
    start();
    tabs()->setCurrentIndex(TimerPage);
    click(timer::kWatchButton);
    // The pressed button is disabled and Qt passes the focus on to the hours box: no touch.
    EXPECT_FALSE(child<QWidget>(timer::kWatchButton)->isEnabled());
    EXPECT_EQ(boxes(box(timer::kHoursBox), box(timer::kMinutesBox), box(timer::kSecondsBox)),
              QStringLiteral("17 45 00"));
    click(timer::kActivateButton);
    EXPECT_TRUE(child<QPushButton>(timer::kActivateButton)->text().startsWith(QLatin1String("Stop")));
    EXPECT_EQ(boxes(box(timer::kHoursBox), box(timer::kMinutesBox), box(timer::kSecondsBox)),
              QStringLiteral("17 45 00"));
    clock_.advance((6 * 60 + 48) * 1000 + 500);
    bool fired = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        fired = fired || (w->objectName() == QLatin1String(messageWindow::kWindow) && w->isVisible());
    EXPECT_TRUE(fired) << "the alarm at 17:45:00 rang";
}

TEST_F(ToolkitFocusTest, ASwitchOfPagesLeavesTheTimerBoxesAsTyped)
{
    start();
    tabs()->setCurrentIndex(TimerPage);
    for (Move move : kMoves) {
        SCOPED_TRACE(moveName(move));
        click(timer::kSecondsBox);
        QTest::keyClicks(box(timer::kSecondsBox), QStringLiteral("30"));
        leaveAndComeBack(move, TimerPage, TodoPage);
        EXPECT_EQ(box(timer::kSecondsBox)->text(), QStringLiteral("30"));
        // The user's own click elsewhere still leaves the box.
        click(timer::kActivateButton);
        EXPECT_TRUE(child<QPushButton>(timer::kActivateButton)->text().startsWith(QLatin1String("Stop")));
        clock_.advance(1000);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == QLatin1String(messageWindow::kWindow) && w->isVisible())
                << "the timer did not fire at once";
        click(timer::kActivateButton); // stops it again
    }
}

TEST_F(ToolkitFocusTest, ComingBackToTheClipTabKeepsWhatTheClipboardHolds)
{
    seed("ClipEntry0", "ClipEntry0", "older top");
    const QString longText(20000, QLatin1Char('w'));
    const struct {
        const char* name;
        std::function<QMimeData*()> offer;
        std::function<bool(const QMimeData*)> kept;
    } contents[] = {
        {"image",
         [] {
             auto* data = new QMimeData;
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             data->setImageData(image);
             return data;
         },
         [](const QMimeData* d) { return d->hasImage() && !d->hasText(); }},
        {"secret",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("hunter2"));
             data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
             return data;
         },
         [](const QMimeData* d) { return d->text() == QStringLiteral("hunter2"); }},
        {"20000 characters",
         [&longText] {
             auto* data = new QMimeData;
             data->setText(longText);
             return data;
         },
         [&longText](const QMimeData* d) { return d->text() == longText; }},
    };
    TrayWindow& w = start();
    EntryTextEdit* text0 = w.lists().clipTab()->currentEntryBox();
    for (const auto& content : contents) {
        for (Move move : kMoves) {
            SCOPED_TRACE(std::string(content.name) + ", " + moveName(move));
            tabs()->setCurrentIndex(ClipPage);
            QGuiApplication::clipboard()->setMimeData(content.offer());
            // The watcher takes in what it may keep.
            QTest::qWait(600);
            // The focus was in the box before the page was left: coming back gives it to the box.
            QTest::mouseClick(text0->viewport(), Qt::LeftButton);
            WAIT_TRUE(text0->hasFocus());
            EXPECT_TRUE(content.kept(QGuiApplication::clipboard()->mimeData())) << "a click is only a look";
            leaveAndComeBack(move, ClipPage, PadPage);
            EXPECT_TRUE(text0->hasFocus());
            EXPECT_TRUE(content.kept(QGuiApplication::clipboard()->mimeData()));
            // Keys that change nothing write nothing either.
            QTest::keyClick(text0, Qt::Key_End, Qt::ControlModifier);
            EXPECT_TRUE(content.kept(QGuiApplication::clipboard()->mimeData()));
            click(clip::kClearBoardButton); // out of the box and the clipboard emptied, for the next round
        }
    }
    // The user's own edit of the box is what goes to the clipboard.
    QGuiApplication::clipboard()->setMimeData(contents[0].offer());
    QTest::qWait(600);
    QTest::mouseClick(text0->viewport(), Qt::LeftButton);
    WAIT_TRUE(text0->hasFocus());
    QTest::keyClicks(text0, QStringLiteral("typed"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
    EXPECT_EQ(w.lists().clip().slot(0), QStringLiteral("typed"));
}

TEST_F(ToolkitFocusTest, ComingBackToTheCalcTabKeepsTheResult)
{
    start();
    tabs()->setCurrentIndex(CalcPage);
    auto* display = box(calc::kDisplay);
    auto clickCaptions = [&](const QString& captions) {
        const QList<QPushButton*> buttons = tabs()->widget(CalcPage)->findChildren<QPushButton*>();
        for (const QString& caption : captions.split(u' ', Qt::SkipEmptyParts)) {
            for (QPushButton* b : buttons)
                if (b->text() == caption) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
        }
    };
    for (Move move : kMoves) {
        SCOPED_TRACE(moveName(move));
        QTest::mouseClick(display, Qt::LeftButton);
        WAIT_TRUE(display->hasFocus());
        QTest::keyClicks(display, QStringLiteral("6*7"));
        QTest::keyClick(display, Qt::Key_Return);
        EXPECT_EQ(display->text(), QStringLiteral("42"));
        leaveAndComeBack(move, CalcPage, move == Move::CtrlTab ? TimerPage : ClipPage);
        EXPECT_EQ(display->text(), QStringLiteral("42"));
        clickCaptions(QStringLiteral("+ 1 ="));
        EXPECT_EQ(display->text(), QStringLiteral("43"));
        clickCaptions(QStringLiteral("CE"));
    }
}

// The user then holds a box whose rule never ran; their first press on it, or first key that
// edits it, is their act.
TEST_F(ToolkitFocusTest, TheFirstPressOrKeyInABoxTheToolkitFocusedRunsItsFocusRule)
{
    TrayWindow& w = start();
    Lists& lists = w.lists();
    auto lineShown = [](ListTab* tab) { return [tab] { return tab->lengthLine()->isShown(); }; };
    // A touched time box or display is emptied first: the press leaves it empty, the key "7" alone
    // (not after the "0" it showed).
    auto emptiedFirst = [this](const char* name) {
        return
            [this, name] { return box(name)->text().isEmpty() || box(name)->text() == QLatin1String("7"); };
    };
    const struct {
        const char* name;
        int page;
        std::function<bool()> ruleRan;
    } boxes[] = {
        {clip::kEntryBox, ClipPage, lineShown(lists.clipTab())},
        {pad::kTextBox, PadPage, lineShown(lists.padTab())},
        {todo::kTaskBox, TodoPage, lineShown(lists.todoTab())},
        {calc::kDisplay, CalcPage, emptiedFirst(calc::kDisplay)},
        {timer::kHoursBox, TimerPage, emptiedFirst(timer::kHoursBox)},
        {timer::kMinutesBox, TimerPage, emptiedFirst(timer::kMinutesBox)},
        {timer::kSecondsBox, TimerPage, emptiedFirst(timer::kSecondsBox)},
    };
    enum class Touch { Press, Key };
    enum class Focus { Program, PageSwitch };
    for (const auto& b : boxes) {
        for (Focus focus : {Focus::Program, Focus::PageSwitch}) {
            for (Touch touch : {Touch::Press, Touch::Key}) {
                SCOPED_TRACE(std::string(b.name) +
                             (focus == Focus::Program ? ", the program's focus" : ", a page switch") +
                             (touch == Touch::Press ? ", a press" : ", a key"));
                tabs()->setCurrentIndex(b.page);
                QWidget* target = child<QWidget>(b.name);
                // The user leaves the box first, so that its rule has run its course.
                target->setFocus(Qt::MouseFocusReason);
                WAIT_TRUE(target->hasFocus());
                QTest::keyClick(target, Qt::Key_Tab);
                ASSERT_FALSE(target->hasFocus());
                // A display or time box shows a number that its rule empties.
                if (auto* line = qobject_cast<QLineEdit*>(target))
                    line->setText(QStringLiteral("0"));

                target->setFocus(Qt::OtherFocusReason);
                if (focus == Focus::PageSwitch)
                    leaveAndComeBack(Move::TabBar, b.page, b.page == TimerPage ? CalcPage : TimerPage);
                WAIT_TRUE(target->hasFocus());
                ASSERT_FALSE(b.ruleRan()) << "the toolkit's focus runs no rule";
                // Keys that only look at the box are no touch yet.
                QTest::keyClick(target, Qt::Key_Control);
                QTest::keyClick(target, Qt::Key_End);
                QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
                ASSERT_FALSE(b.ruleRan()) << "no edit, no touch";

                if (touch == Touch::Press) {
                    auto* area = qobject_cast<QAbstractScrollArea*>(target);
                    QTest::mouseClick(area ? area->viewport() : target, Qt::LeftButton);
                } else {
                    QTest::keyClick(target, Qt::Key_7);
                }
                EXPECT_TRUE(b.ruleRan());
            }
        }
    }
}

TEST_F(ToolkitFocusTest, TabOntoTheDisplayTypesAtTheCaret)
{
    start();
    tabs()->setCurrentIndex(CalcPage);
    auto* display = box(calc::kDisplay);
    const QList<QPushButton*> buttons = tabs()->widget(CalcPage)->findChildren<QPushButton*>();
    for (const char* digit : {"1", "2", "3"})
        for (QPushButton* b : buttons)
            if (b->text() == QLatin1String(digit))
                QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(display->text(), QStringLiteral("123"));
    for (int n = 0; n < 60 && !display->hasFocus(); ++n)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(display->hasFocus());
    EXPECT_FALSE(display->hasSelectedText());
    QTest::keyClicks(display, QStringLiteral("4"));
    EXPECT_EQ(display->text(), QStringLiteral("1234"));
}

} // namespace lumarick
