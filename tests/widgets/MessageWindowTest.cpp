/*
 * Checks the window that announces a finished timer, on a fake clock that moves only when a test
 * advances it. Showing a message starts a lock during which OK is hidden and every tried way of
 * closing is refused; after it, OK and Escape close the window, while a window manager's close is
 * still refused. A message shown while the window exists goes into that same window. A closed
 * window is destroyed by a deferred deletion, which the tests send themselves before they expect
 * it gone or want a new one.
 */
#include "timer/MessageWindow.h"

#include "TestShell.h"
#include "timer/MessageWindowNames.h"
#include "unit/FakeClock.h"
#include "widgets/Placement.h"
#include "widgets/TitleAreaNames.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace lumarick {

namespace {

namespace messageWindow = names::messageWindow;

using test::FakeClock;
using test::TestShell;

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shell_.usable()); }

    void TearDown() override
    {
        // Null when the test has already closed and flushed the window, which delete accepts.
        delete window_.data();
        flushDeletes();
    }

    // Makes a window only if the last one has been destroyed. A test that has closed the window
    // and wants a fresh one must call flushDeletes() first, or the closed one is used again.
    MessageWindow* show(const QString& text)
    {
        if (!window_)
            window_ = new MessageWindow(shell_.settings(), shell_.windows, clock_);
        window_->showTimerMessage(text);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        return window_;
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Searches below window_, so it needs a window that show() has made and that has not been
    // destroyed since.
    template <class Child> Child* child(const char* name)
    {
        return test::namedChild<Child>(window_.data(), name);
    }
    QPushButton* ok() { return child<QPushButton>(messageWindow::kOkButton); }
    // Asks for both states, since the lock hides the button and disables it as well.
    bool okShows() { return ok()->isVisible() && ok()->isEnabled(); }

    TestShell shell_;
    // Forty seconds past the minute, so a time line of 9:05 also shows that seconds are dropped
    // and not rounded up.
    FakeClock clock_{QDateTime(QDate(2024, 6, 12), QTime(9, 5, 40))};
    QPointer<MessageWindow> window_;
};

} // namespace

TEST_F(MessageWindowTest, OkAppearsAfterThreeSecondsAndOnlyThenEscapeCloses)
{
    MessageWindow* w = show(QStringLiteral("Tea is ready"));
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(ok()->isVisible());
    EXPECT_FALSE(ok()->isEnabled());

    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible()) << "no key closes the window before the lock ends";
    // Nor does a close from outside (there is no close box, but the desktop has shortcuts).
    EXPECT_FALSE(w->windowHandle()->close());
    // The line above closes through the platform's window, this one through the widget. Both have
    // to be refused.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // One millisecond short of the lock and then the last one: this pins the end to exactly
    // kLockMs.
    clock_.advance(MessageWindow::kLockMs - 1);
    EXPECT_FALSE(okShows());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());

    clock_.advance(1);
    EXPECT_TRUE(okShows());
    EXPECT_EQ(clock_.activeTimers(), 0) << "the lock's timer runs once";
    QTest::keyClick(w, Qt::Key_Escape);
    // The closed window may already be destroyed or only hidden; after the flush it must be gone.
    EXPECT_TRUE(window_.isNull() || !window_->isVisible());
    flushDeletes();
    EXPECT_TRUE(window_.isNull()) << "a closed message window is destroyed";
}

TEST_F(MessageWindowTest, OkClosesTheWindow)
{
    show(QStringLiteral("Tea"));
    clock_.advance(MessageWindow::kLockMs);
    QTest::mouseClick(ok(), Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(window_.isNull());
}

TEST_F(MessageWindowTest, AWindowManagersCloseIsRefusedAlsoAfterTheLock)
{
    show(QStringLiteral("Tea"));
    clock_.advance(MessageWindow::kLockMs);
    ASSERT_TRUE(ok()->isVisible());
    // A window manager that draws a close box anyway, or its shortcut.
    EXPECT_FALSE(test::closeFromWindowManager(window_.data()));
    flushDeletes();
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(MessageWindowTest, ShowsTheMessageAndTheHourAndMinuteItFired)
{
    // The hour has no leading zero and the minute has two digits: 9:05:40 gives "9:05" and 0:00:59
    // gives "0:00".
    struct Case {
        QTime at;
        const char* line;
    } cases[] = {{QTime(9, 5, 40), "9:05"}, {QTime(14, 30, 0), "14:30"}, {QTime(0, 0, 59), "0:00"}};
    for (const Case& c : cases) {
        // Set before show(), because the line gives the time at which the message is shown. The
        // window stays open between the cases, so this also checks that each showing renews the
        // line.
        clock_.setTime(c.at);
        show(QStringLiteral("<b>Call</b> Anna\nat noon"));
        EXPECT_EQ(child<QLabel>(messageWindow::kTimeLabel)->text(), QLatin1String(c.line));
    }
    MessageWindow* w = window_;
    EXPECT_EQ(w->objectName(), QLatin1String(messageWindow::kWindow));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lumarick Timer Message"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::Tool)) << "the window has its own task bar entry";
    auto* message = child<QLabel>(messageWindow::kMessageLabel);
    EXPECT_EQ(message->text(), QStringLiteral("<b>Call</b> Anna\nat noon"));
    EXPECT_EQ(message->textFormat(), Qt::PlainText) << "the user's text is never read as markup";
    EXPECT_EQ(ok()->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok()->toolTip(), QStringLiteral("Click here to close the Timer Message Form"));

    // Lets OK appear, so that it is on the window when the layout is checked.
    clock_.advance(MessageWindow::kLockMs);
    test::expectNothingCutOff(w);

    // A long message is cut at the label's bottom: the window keeps its size.
    const QSize size = w->size();
    // 22 characters 200 times over, 4400 in all, far more than the label can hold.
    show(QStringLiteral("A long line of words. ").repeated(200));
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(message->size(), pixelSizeFromTwips(w, 4362, 1812));
}

TEST_F(MessageWindowTest, ASecondShowingUsesTheSameWindowAndStartsTheLockAgain)
{
    MessageWindow* first = show(QStringLiteral("First"));
    // Two of the first message's three seconds pass. If its lock ran on, OK would appear 1000 ms
    // into the second message; the check at 1500 ms proves it does not, and the one at 3000 ms
    // that the new lock ends on time.
    clock_.advance(2000);
    clock_.setTime(QTime(9, 7, 0));
    MessageWindow* second = show(QStringLiteral("Second"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(child<QLabel>(messageWindow::kMessageLabel)->text(), QStringLiteral("Second"));
    EXPECT_EQ(child<QLabel>(messageWindow::kTimeLabel)->text(), QStringLiteral("9:07"));
    clock_.advance(1500);
    EXPECT_FALSE(okShows()) << "the new message gets its own three seconds";
    clock_.advance(1500);
    EXPECT_TRUE(okShows());

    // The lock begins again only while OK is still hidden. Once the button shows, a new message
    // changes the text and leaves the button usable.
    show(QStringLiteral("Third"));
    EXPECT_TRUE(okShows()) << "an OK that shows stays";
    EXPECT_EQ(child<QLabel>(messageWindow::kMessageLabel)->text(), QStringLiteral("Third"));
}

TEST_F(MessageWindowTest, TheTopmostMainWindowStepsBackWhileItIsOpen)
{
    // With "1" the main window gives up its topmost place while the message is open; with "2" it
    // keeps it. After the close it is topmost in both cases.
    for (const char* onTop : {"1", "2"}) {
        SCOPED_TRACE(onTop);
        ASSERT_TRUE(shell_.store("AlwaysOnTop", QLatin1String(onTop)));
        shell_.main().show();
        makeTopmost(&shell_.main());
        show(QStringLiteral("Stand up"));
        const bool keepsBand = QLatin1String(onTop) != QLatin1String("1");
        EXPECT_EQ(isTopmost(&shell_.main()), keepsBand);
        clock_.advance(MessageWindow::kLockMs);
        QTest::mouseClick(ok(), Qt::LeftButton);
        // Destroys the closed window, so the next round of the loop starts with a new one and a
        // new lock.
        flushDeletes();
        EXPECT_TRUE(isTopmost(&shell_.main()));
        EXPECT_TRUE(shell_.main().isVisible());
    }
}

TEST_F(MessageWindowTest, TheTitleAreaOpensTheInformationWindow)
{
    show(QStringLiteral("x"));
    for (const char* name : {names::title::kLeftLogo, names::title::kRightLogo, names::title::kProgramName,
                             names::title::kMakerName})
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
    // One opening for each of the four widgets clicked, all of them while the lock is still on.
    EXPECT_EQ(shell_.windows.infoWindowOpened, 4);
}

} // namespace lumarick
