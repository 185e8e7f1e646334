/*
 * Opens the information window and the start-help window, works them with simulated mouse and
 * keyboard input, and checks what ends up in the store, in the shell's record of requested windows
 * and in the main window's topmost state. Key presses go to the widget that has the focus, so a
 * window has to be active before a test types into it. A window is expected to delete itself after
 * closing; the deletion is deferred, so the tests check closing effects first and then flush the
 * queue to see that the object is gone. Windows still open at the end are removed while the shell
 * they were built on is alive.
 */
#include "TestShell.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/AboutWindowNames.h"
#include "dialogs/StartHelpWindow.h"
#include "dialogs/StartHelpWindowNames.h"
#include "widgets/Placement.h"
#include "widgets/TitleAreaNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace lumarick {

namespace {

namespace startHelp = names::startHelp;

using test::showActive;
using test::TestShell;

class InfoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shell_.usable()); }

    void TearDown() override
    {
        // A window that has already deleted itself left a null QPointer here, and deleting null
        // does nothing, so closed and open windows can share the loop.
        for (const QPointer<QWidget>& w : windows_)
            delete w.data();
        flushDeletes();
    }

    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer. A window that fails to become active is therefore reported,
    // but the test goes on with it.
    template <class Window> Window* open()
    {
        auto* w = new Window(shell_.settings(), shell_.windows);
        windows_.append(w);
        EXPECT_TRUE(showActive(w));
        return w;
    }

    // Objects released with deleteLater() normally wait for the event loop. Sending the
    // DeferredDelete events by hand, with a null receiver to cover all objects, makes guarded
    // pointers turn null at a known point.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template <class Child> static Child* child(QWidget* w, const char* name)
    {
        return test::namedChild<Child>(w, name);
    }

    // The focus widget is null while no window of the application is active, so call this after
    // showActive() or open().
    static void pressKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    TestShell shell_;
    QList<QPointer<QWidget>> windows_;
};

TEST_F(InfoWindowsTest, AboutCaptionIsSetWhenTheWindowLoads)
{
    // Built by hand instead of through open(), because the caption has to be spoiled between
    // construction and showing. Finding the right caption afterwards proves that showing the
    // window sets it, not just the constructor.
    auto* about = new AboutWindow(shell_.settings(), shell_.windows);
    windows_.append(about);
    about->setWindowTitle(QStringLiteral("Form1"));
    ASSERT_TRUE(showActive(about));

    EXPECT_EQ(about->windowTitle(), QStringLiteral("Lumarick - Info"));
    EXPECT_EQ(about->objectName(), QLatin1String(names::about::kWindow));
    // The maker's note names the address shown at the bottom.
    EXPECT_TRUE(child<QLabel>(about, names::about::kNoteLabel)
                    ->text()
                    .contains(child<QLabel>(about, names::about::kAddressLabel)->text()));
}

TEST_F(InfoWindowsTest, AboutIconOpensTheLogoWindowOverIt)
{
    auto* about = open<AboutWindow>();
    auto* icon = child<QToolButton>(about, names::about::kProgramIcon);
    ASSERT_NE(icon, nullptr);

    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_EQ(shell_.windows.logoWindowOver.size(), 1);
    EXPECT_EQ(shell_.windows.logoWindowOver.front().data(), about);

    // The hidden door is reachable from the keyboard as well.
    icon->setFocus();
    // The key goes to whichever widget has the focus, so Space must wait until the icon really has
    // it. It then adds a second request to the one from the click.
    WAIT_TRUE(icon->hasFocus());
    pressKey(Qt::Key_Space);
    EXPECT_EQ(shell_.windows.logoWindowOver.size(), 2);
}

// OK, Escape and Enter close the information window; the main window is back in the topmost band
// the moment it disappears.
TEST_F(InfoWindowsTest, AboutClosesByOkEscapeOrEnterAndGivesTheBandBack)
{
    enum How { OkClick, Escape, Enter };
    for (How how : {OkClick, Escape, Enter}) {
        SCOPED_TRACE(how);
        // The setting and the actual window state are both prepared, since the main window must
        // start in the topmost band for its leaving and returning to be observable.
        ASSERT_TRUE(shell_.store("AlwaysOnTop", QStringLiteral("1")));
        makeTopmost(&shell_.main());
        QPointer<AboutWindow> about = open<AboutWindow>();
        // Without this check the last expectation could pass even if opening the window had never
        // taken the main window out of the band.
        ASSERT_FALSE(isTopmost(&shell_.main()));

        if (how == OkClick)
            QTest::mouseClick(child<QPushButton>(about, names::about::kOkButton), Qt::LeftButton);
        else
            pressKey(how == Escape ? Qt::Key_Escape : Qt::Key_Return);

        EXPECT_TRUE(about.isNull() || !about->isVisible());
        // Checked before flushDeletes(), so the band has to be given back by the closing itself
        // and not by the later destruction.
        EXPECT_TRUE(isTopmost(&shell_.main()));
        flushDeletes();
        EXPECT_TRUE(about.isNull());
    }
}

TEST_F(InfoWindowsTest, StartHelpOnAFirstStartIsTickedAndShowsBasics)
{
    auto* help = open<StartHelpWindow>();
    EXPECT_EQ(help->objectName(), QLatin1String(startHelp::kWindow));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("General Starting Information on Lumarick"));
    EXPECT_TRUE(child<QCheckBox>(help, startHelp::kShowAtStartBox)->isChecked());

    auto* tabs = child<QTabWidget>(help, startHelp::kPages);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QStringList captions = {"Basics", "Clip", "Pad", "Timer", "ToDo", "Errors"};
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        // Each page opens with its heading, named like its tab.
        const QList<QLabel*> labels = tabs->widget(i)->findChildren<QLabel*>();
        // The heading is the first label found in the page's object tree, so a label created ahead
        // of it in the page would break the comparison below.
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front()->text(), captions[i]);
    }

    // The box is left as it was, yet "Yes" is stored: closing writes the value even when the user
    // changed nothing.
    QTest::mouseClick(child<QPushButton>(help, startHelp::kOkButton), Qt::LeftButton);
    EXPECT_EQ(shell_.stored("StartHelp"), QStringLiteral("Yes"));
}

// However the user closes the window, the box is stored as it stands; it starts unticked only
// after "No". The program closing it as it ends stores nothing.
TEST_F(InfoWindowsTest, StartHelpStoresTheBoxHoweverTheUserClosesIt)
{
    enum How { OkClick, Escape, FromOutside, ProgramEnd };
    struct Case {
        const char* before;
        bool toggle;
        How how;
        const char* after;
    };
    // Stored value before, whether the box is clicked, the way of closing, stored value after.
    // "Maybe" counts as ticked because it is not "No", so OK turns it into "Yes". With "Yes" and a
    // click, FromOutside stores "No" while ProgramEnd keeps "Yes"; these pairs tell a user's
    // closing from the program's.
    const Case cases[] = {
        {"", false, OkClick, "Yes"},      {"", true, OkClick, "No"},        {"", false, Escape, "Yes"},
        {"", true, Escape, "No"},         {"No", false, OkClick, "No"},     {"No", true, Escape, "Yes"},
        {"Yes", true, FromOutside, "No"}, {"No", true, FromOutside, "Yes"}, {"Maybe", false, OkClick, "Yes"},
        {"Yes", true, ProgramEnd, "Yes"}, {"", true, ProgramEnd, ""},
    };
    for (const Case& c : cases) {
        // The way of closing appears as its enum number: {"No", true, Escape, "Yes"} is traced as
        // "No toggled closed 1".
        SCOPED_TRACE(std::string(c.before) + (c.toggle ? " toggled" : "") + " closed " +
                     std::to_string(c.how));
        ASSERT_TRUE(shell_.store("StartHelp", QString::fromLatin1(c.before)));
        QPointer<StartHelpWindow> help = open<StartHelpWindow>();
        auto* box = child<QCheckBox>(help, startHelp::kShowAtStartBox);
        EXPECT_EQ(box->isChecked(), QLatin1String(c.before) != QLatin1String("No"));
        if (c.toggle)
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());

        if (c.how == OkClick)
            QTest::mouseClick(child<QPushButton>(help, startHelp::kOkButton), Qt::LeftButton);
        else if (c.how == Escape)
            pressKey(Qt::Key_Escape);
        else if (c.how == FromOutside)
            test::closeFromWindowManager(help);
        else
            help->close(); // the shutdown closes every secondary window this way

        // Read before the deferred deletion runs, so the value must have been written during
        // closing.
        EXPECT_EQ(shell_.stored("StartHelp"), QLatin1String(c.after));
        flushDeletes();
        EXPECT_TRUE(help.isNull());
    }
}

TEST_F(InfoWindowsTest, StartHelpTitleAreaOpensTheInformationWindow)
{
    auto* help = open<StartHelpWindow>();
    for (const char* name : {names::title::kLeftLogo, names::title::kRightLogo, names::title::kProgramName,
                             names::title::kMakerName})
        QTest::mouseClick(child<QWidget>(help, name), Qt::LeftButton);
    // One click on each of the two logos and two names, hence four requests.
    EXPECT_EQ(shell_.windows.infoWindowOpened, 4);
}

// The steps form one chain, each key landing where the previous one left the focus: tab bar, page,
// box, OK button. Inserting or removing a tab stop shifts all later steps.
TEST_F(InfoWindowsTest, StartHelpIsWorkedByKeyboardInVisualOrder)
{
    auto* help = open<StartHelpWindow>();
    auto* tabs = child<QTabWidget>(help, startHelp::kPages);
    auto* box = child<QCheckBox>(help, startHelp::kShowAtStartBox);
    tabs->tabBar()->setFocus();
    WAIT_TRUE(tabs->tabBar()->hasFocus());

    pressKey(Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 1);
    pressKey(Qt::Key_Tab); // into the page, which scrolls
    EXPECT_EQ(QApplication::focusWidget(), tabs->currentWidget());
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(help, startHelp::kOkButton));
    pressKey(Qt::Key_Return);
    // Space unticked the box earlier, so "No" here shows that Return on the OK button stored the
    // changed state.
    EXPECT_EQ(shell_.stored("StartHelp"), QStringLiteral("No"));
}

TEST_F(InfoWindowsTest, NothingIsCutOff)
{
    auto* about = open<AboutWindow>();
    test::expectNothingCutOff(about);

    auto* help = open<StartHelpWindow>();
    auto* tabs = child<QTabWidget>(help, startHelp::kPages);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        // Switching pages can leave layout requests in the queue. They are delivered first so that
        // the new page is measured at its final size.
        QCoreApplication::sendPostedEvents();
        test::expectNothingCutOff(help);
    }
}

} // namespace

} // namespace lumarick
