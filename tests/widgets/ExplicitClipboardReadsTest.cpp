// The buttons that take the clipboard's text on the user's request: Pad "Get", Calc "Get number from
// ClipBoard" and the Timer's "Get text from ClipBoard". A password manager's secret is theirs to take
// when the user asks; a reading that failed changes nothing.

#include "TestShell.h"
#include "calc/CalcTab.h"
#include "calc/CalcTabNames.h"
#include "lists/ClipTab.h"
#include "lists/ClipboardWatcher.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "lists/PadTabNames.h"
#include "platform/QtClipboard.h"
#include "timer/TimerTab.h"
#include "timer/TimerTabNames.h"
#include "timer/TimerWatch.h"
#include "unit/FakeClipboard.h"
#include "unit/FakeClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick::test {
namespace {

class ExplicitClipboardReadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shell.usable()); }

    void click(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TestShell shell;
    FakeClipboard clipboard;
};

TEST_F(ExplicitClipboardReadsTest, PadGetTakesASecretAndAFailedReadingLeavesThePadText)
{
    Lists lists(shell.settings(), shell.prompt, shell.windows, clipboard);
    auto* tabs = new QTabWidget(&shell.main());
    lists.createPages(tabs);
    tabs->addTab(lists.clipTab(), QStringLiteral("Clip"));
    tabs->addTab(lists.padTab(), QStringLiteral("Pad"));
    tabs->setCurrentWidget(lists.padTab());
    ASSERT_TRUE(showActive(&shell.main()));
    PadTab& pad = *lists.padTab();

    clipboard.copy(QStringLiteral("hunter2"), /*secret=*/true);
    click(&pad, names::pad::kGetButton);
    EXPECT_EQ(pad.padText(), QStringLiteral("hunter2"));
    EXPECT_EQ(pad.lengthLine()->caption(), QStringLiteral("Got Entry"));

    pad.setPadText(QStringLiteral("being written"));
    pad.lengthLine()->setCaption(QStringLiteral("L: 13"));
    clipboard.failNextReadings();
    click(&pad, names::pad::kGetButton);
    EXPECT_EQ(pad.padText(), QStringLiteral("being written"));
    EXPECT_EQ(pad.lengthLine()->caption(), QStringLiteral("L: 13")) << "no \"Got Entry\"";
    shell.main().hide();
    delete tabs;
}

TEST_F(ExplicitClipboardReadsTest, CalcGetTakesASecretAndAFailedReadingLeavesTheDisplay)
{
    CalcTab calc(shell.settings(), shell.windows, clipboard);
    ASSERT_TRUE(showActive(&calc));
    auto* display = calc.findChild<QLineEdit*>(QLatin1String(names::calc::kDisplay));
    ASSERT_NE(display, nullptr);

    clipboard.copy(QStringLiteral("1234"), /*secret=*/true);
    click(&calc, names::calc::kGetNumberButton);
    EXPECT_EQ(display->text(), QStringLiteral("1234"));

    click(&calc, names::calc::kDigitButtons[7]); // 7
    const QString before = display->text();
    clipboard.failNextReadings();
    click(&calc, names::calc::kGetNumberButton);
    EXPECT_EQ(display->text(), before);
}

TEST_F(ExplicitClipboardReadsTest, TimerGetTakesASecretAndAFailedReadingLeavesTheMessage)
{
    FakeClock clock;
    TimerTab timer(shell.settings(), shell.windows, clipboard, clock);
    ASSERT_TRUE(showActive(&timer));

    clipboard.copy(QStringLiteral("hunter2"), /*secret=*/true);
    click(&timer, names::timer::kFromClipboardButton);
    EXPECT_EQ(timer.watch().message(), QStringLiteral("hunter2"));

    clipboard.failNextReadings();
    click(&timer, names::timer::kFromClipboardButton);
    EXPECT_EQ(timer.watch().message(), QStringLiteral("hunter2"));
}

// The toolkit's own clipboard, as the program uses it where neither reader of its own works: a
// secret it hands over with its flag reaches neither the Clip-List, nor the box of the current
// entry, nor the store, however many ticks pass.
TEST(ToolkitClipboardSecrets, TheWatcherNeitherKeepsNorShowsASecret)
{
    TestShell shell;
    ASSERT_TRUE(shell.usable());
    QtClipboard clipboard;
    Lists lists(shell.settings(), shell.prompt, shell.windows, clipboard);
    auto* tabs = new QTabWidget(&shell.main());
    lists.createPages(tabs);
    tabs->addTab(lists.clipTab(), QStringLiteral("Clip"));
    ASSERT_TRUE(showActive(&shell.main()));
    QGuiApplication::clipboard()->setText(QStringLiteral("public"));
    lists.startWatcher();
    WAIT_EQ(lists.clip().slot(0), QStringLiteral("public"));

    auto* secret = new QMimeData;
    secret->setText(QStringLiteral("hunter2"));
    secret->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(secret);
    ASSERT_TRUE(clipboard.read().secret);
    QTest::qWait(ClipboardWatcher::kIntervalMs * 4);

    EXPECT_EQ(lists.clip().slot(0), QStringLiteral("public"));
    for (int row = 0; row < lists.clip().rows(); ++row)
        EXPECT_NE(lists.clip().slot(row), QStringLiteral("hunter2")) << row;
    EXPECT_EQ(lists.clipTab()->currentEntryBox()->toPlainText(), QStringLiteral("public"));
    for (int n = 0; n <= 24; ++n) {
        const QString section = QStringLiteral("ClipEntry%1").arg(n);
        EXPECT_NE(shell.settings().readSetting(section, section, QString()), QStringLiteral("hunter2")) << n;
    }
    // Still on the clipboard, for a button that takes it on request.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hunter2"));
    lists.watcher().stop();
    shell.main().hide();
    delete tabs;
}

} // namespace
} // namespace lumarick::test
