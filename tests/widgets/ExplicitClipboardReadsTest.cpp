// The buttons that take the clipboard's text on the user's request: Pad "Get", Calc "Get number from
// ClipBoard" and the Timer's "Get text from ClipBoard". A password manager's secret is theirs to take
// when the user asks; a reading that failed changes nothing.

#include "TestShell.h"
#include "calc/CalcTab.h"
#include "lists/ClipTab.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "timer/TimerTab.h"
#include "timer/TimerWatch.h"
#include "unit/FakeClipboard.h"
#include "unit/FakeClock.h"

#include <QLineEdit>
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
    Lists lists(shell, clipboard);
    auto* tabs = new QTabWidget(&shell.main());
    lists.createPages(tabs);
    tabs->addTab(lists.clipTab(), QStringLiteral("Clip"));
    tabs->addTab(lists.padTab(), QStringLiteral("Pad"));
    tabs->setCurrentWidget(lists.padTab());
    ASSERT_TRUE(showActive(&shell.main()));
    PadTab& pad = *lists.padTab();

    clipboard.copy(QStringLiteral("hunter2"), /*secret=*/true);
    click(&pad, "Command103");
    EXPECT_EQ(pad.padText(), QStringLiteral("hunter2"));
    EXPECT_EQ(pad.lengthLine()->caption(), QStringLiteral("Got Entry"));

    pad.setPadText(QStringLiteral("being written"));
    pad.lengthLine()->setCaption(QStringLiteral("L: 13"));
    clipboard.failNextReadings();
    click(&pad, "Command103");
    EXPECT_EQ(pad.padText(), QStringLiteral("being written"));
    EXPECT_EQ(pad.lengthLine()->caption(), QStringLiteral("L: 13")) << "no \"Got Entry\"";
    shell.main().hide();
    delete tabs;
}

TEST_F(ExplicitClipboardReadsTest, CalcGetTakesASecretAndAFailedReadingLeavesTheDisplay)
{
    CalcTab calc(shell, clipboard);
    ASSERT_TRUE(showActive(&calc));
    auto* display = calc.findChild<QLineEdit*>(QStringLiteral("Text7"));
    ASSERT_NE(display, nullptr);

    clipboard.copy(QStringLiteral("1234"), /*secret=*/true);
    click(&calc, "Command29");
    EXPECT_EQ(display->text(), QStringLiteral("1234"));

    click(&calc, "Command17"); // 7
    const QString before = display->text();
    clipboard.failNextReadings();
    click(&calc, "Command29");
    EXPECT_EQ(display->text(), before);
}

TEST_F(ExplicitClipboardReadsTest, TimerGetTakesASecretAndAFailedReadingLeavesTheMessage)
{
    FakeClock clock;
    TimerTab timer(shell, clipboard, clock);
    ASSERT_TRUE(showActive(&timer));

    clipboard.copy(QStringLiteral("hunter2"), /*secret=*/true);
    click(&timer, "Command42");
    EXPECT_EQ(timer.watch().message(), QStringLiteral("hunter2"));

    clipboard.failNextReadings();
    click(&timer, "Command42");
    EXPECT_EQ(timer.watch().message(), QStringLiteral("hunter2"));
}

} // namespace
} // namespace lumarick::test
