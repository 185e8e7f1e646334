/*
 * Drives the main window, its tray menu and its start and end paths against a prepared settings
 * store, then looks at what was stored, shown and asked. A test seeds the store, calls start() to
 * build a new window on it and run startUp(), and then acts through tray actions, buttons or
 * direct calls. The store outlives a window, so several starts in one test see what the earlier
 * ones wrote. Two tests at TrayWindowStoreFaults bring their own store, over a file that is no
 * database. Seeding comes before start(), and tab pages are there only once the window has been
 * built.
 */
#include "shell/TrayWindow.h"

#include "MainWindowFixture.h"
#include "TestShell.h"
#include "core/Settings.h"
#include "core/StoreNotice.h"
#include "core/Twips.h"
#include "dialogs/AboutWindowNames.h"
#include "dialogs/SettingsDialogNames.h"
#include "dialogs/StartHelpWindowNames.h"
#include "dialogs/WinPosDialogNames.h"
#include "lists/ClipTab.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "lists/TodoTab.h"
#include "shell/TrayIcon.h"
#include "shell/TrayIconNames.h"
#include "shell/TrayWindowNames.h"
#include "shell/WindowNotice.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/FakePrompt.h"
#include "widgets/Placement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick {

namespace {

namespace trayMenu = names::trayMenu;

using test::openWindow;

// Adds to the main window fixture what these tests need: a start with chosen surroundings, a count
// of the ended signal and readers for stored values and expected positions.
class TrayWindowTest : public test::MainWindowFixture {
protected:
    // Builds a new window and runs its start-up, but does not show it. The environment is put
    // together at each call, so waylandWindows_ and anything seeded must be set beforehand. The
    // spy is attached between create() and startUp(), because a refused second instance emits
    // ended during startUp() and would otherwise go uncounted. A window from an earlier start()
    // must not be used after this.
    TrayWindow& start(bool anotherInstance = false)
    {
        TrayWindow::Environment env = environment();
        // Captured by value: the function goes into the window's environment and can be called
        // after start() has returned, when a reference to the parameter would dangle.
        env.anotherInstanceRunning = [anotherInstance] { return anotherInstance; };
        env.waylandWindows = waylandWindows_;
        create(std::move(env));
        endedSpy_ = std::make_unique<QSignalSpy>(window_.get(), &TrayWindow::ended);
        started_ = window_->startUp();
        return *window_;
    }

    // Gives "<missing>" where the store has nothing to return. An entry stored as "" gives the
    // same, so a test that expects "<missing>" accepts both a deleted and an emptied entry.
    QString read(const char* section, const char* name) const
    {
        return QString::fromStdString(store_->readSetting(section, name, "<missing>"));
    }

    // The position a centred window should have. It depends on the window's present size, so ask
    // for it after the window has been shown. Callers divide both sides by 15, the twips in a
    // pixel at 96 DPI, since a real window sits on whole pixels while the formula can land between
    // two.
    static QPoint centredTwips(const QWidget* w)
    {
        // The formula on this screen, for the window's size as placed (5412 x 6372 twips, whole pixels).
        const ScreenTwips screen = screenTwips(w);
        const QSize size = windowSizeTwips(w);
        return {centredPosition(screen.width, size.width()), centredPosition(screen.height, size.height())};
    }

    std::unique_ptr<QSignalSpy> endedSpy_;
    // What startUp() returned; false means the start was refused, though the window object still
    // exists and can be queried.
    bool started_ = false;
    bool waylandWindows_ = false; // what the window is told its windows are, for the next start()
};

} // namespace

// Runs without seedLaterStart(), so the store is empty and the start counts as the first: the
// version is stamped, the start help opens and its OK button records that it was seen.
TEST_F(TrayWindowTest, FirstStartStampsTheVersionAndShowsTheStartHelp)
{
    TrayWindow& w = start();
    ASSERT_TRUE(started_);

    EXPECT_FALSE(w.isVisible()) << "after start-up only the tray icon shows";
    ASSERT_NE(w.tray().icon(), nullptr);
    EXPECT_EQ(w.tray().icon()->toolTip(), QStringLiteral("Lumarick"));
    EXPECT_TRUE(store_->firstRun());
    EXPECT_EQ(read("Extern", "LumarickVMajor"), QStringLiteral("3"));
    EXPECT_EQ(read("Extern", "LumarickVMinor"), QStringLiteral("20"));
    EXPECT_EQ(read("Extern", "LumarickVRev"), QStringLiteral("256"));
    EXPECT_EQ(read("Extern", "LumarickPath"), QStringLiteral("/opt/lumarick/bin"));
    EXPECT_EQ(read("Extern", "LumarickName"), QStringLiteral("lumarick"));
    QWidget* startHelp = openWindow(names::startHelp::kWindow);
    ASSERT_NE(startHelp, nullptr);
    // The main window gives up its topmost state for as long as the start help is open, and gets
    // it back when OK closes the help, as the check after the click shows.
    EXPECT_FALSE(isTopmost(&w)) << "the start help lies above the main window while it is open";
    QTest::mouseClick(startHelp->findChild<QPushButton*>(QLatin1String(names::startHelp::kOkButton)),
                      Qt::LeftButton);
    EXPECT_TRUE(isTopmost(&w));
    EXPECT_EQ(read("Intern", "StartHelp"), QStringLiteral("Yes"));
    EXPECT_TRUE(w.tray().menuEntry(trayMenu::kAlwaysOnTop)->isChecked());
    EXPECT_FALSE(w.tray().menuEntry(trayMenu::kSavePosition)->isEnabled());
    EXPECT_TRUE(prompt_.calls.isEmpty());

    // Shown from the tray: centred by the formula on this screen, "Save Window&Position" enabled.
    Q_EMIT w.tray().icon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(w.isVisible());
    // Both points are rounded to whole pixels first; compared in twips they could differ by less
    // than one pixel.
    EXPECT_EQ(windowPosTwips(&w) / 15, centredTwips(&w) / 15);
    EXPECT_TRUE(w.tray().menuEntry(trayMenu::kSavePosition)->isEnabled());
}

// The major number decides first and the minor only on a tie, both as numbers: 4.0 stays although
// 0 is less than 20, and 3.5 is raised to 3.20 although "5" sorts after "20" as text. A lower
// major number, or one that is not a number, also drops the stored "StartHelp", so the help opens
// again; a lower minor alone leaves it at "No".
TEST_F(TrayWindowTest, VersionCheckNeverLowersALaterStamp)
{
    struct Case {
        const char* major;
        const char* minor;
        const char* majorAfter;
        const char* minorAfter;
        bool startHelpReset;
    } cases[] = {
        {"4", "0", "4", "0", false},  {"3", "21", "3", "21", false}, {"3", "20", "3", "20", false},
        {"3", "5", "3", "20", false}, {"2", "99", "3", "20", true},  {"abc", "", "3", "20", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.major) + "." + c.minor);
        // The framework has already called SetUp() and calls TearDown() once more at the end, so
        // this order keeps the calls paired and gives each case a fresh fixture.
        TearDown();
        SetUp();
        seed("Extern", "LumarickVMajor", c.major);
        seed("Extern", "LumarickVMinor", c.minor);
        seed("Intern", "StartHelp", "No");
        start();
        EXPECT_EQ(read("Extern", "LumarickVMajor"), QLatin1String(c.majorAfter));
        EXPECT_EQ(read("Extern", "LumarickVMinor"), QLatin1String(c.minorAfter));
        EXPECT_EQ(read("Intern", "StartHelp"),
                  c.startHelpReset ? QStringLiteral("<missing>") : QStringLiteral("No"));
        // The help window follows from the stored value: with "StartHelp" removed it opens, with
        // "No" it stays away.
        EXPECT_EQ(openWindow(names::startHelp::kWindow) != nullptr, c.startHelpReset);
    }
}

// The button, Escape and the close box lead to the same state: hidden, still running, and no ended
// signal. Saving the position is disabled meanwhile, as there is no visible window to take it
// from.
TEST_F(TrayWindowTest, MinimizeAndTheCloseBoxOnlyHide)
{
    seedLaterStart();
    TrayWindow& w = start();
    w.showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    auto* minimize = w.findChild<QPushButton*>(QLatin1String(names::mainWindow::kMinimizeButton));
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(minimize->text(), QStringLiteral("Minimize"));
    EXPECT_EQ(minimize->toolTip(), QStringLiteral("Minimize Lumarick"));
    QTest::mouseClick(minimize, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.tray().menuEntry(trayMenu::kSavePosition)->isEnabled());

    w.showMainWindow();
    w.activateWindow();
    // Qt matches shortcuts only in the active window, so Escape is sent after the window has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    w.showMainWindow();
    // QWidget::close() returns false when the close event was ignored. The window is hidden all
    // the same, so both results are checked.
    EXPECT_FALSE(w.close()) << "the close box must not end the program";
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(endedSpy_->count(), 0);
    EXPECT_FALSE(w.hasEnded());
}

TEST_F(TrayWindowTest, TheTabsAndTheTrayMenuInTheirOrder)
{
    seedLaterStart();
    TrayWindow& w = start();
    QTabWidget* tabs = w.tabs();
    ASSERT_EQ(tabs->count(), 5);
    const char* captions[] = {"Clip", "Pad", "Calc", "Timer", "ToDo"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), QLatin1String(captions[i]));
    EXPECT_EQ(tabs->currentIndex(), 0) << "the window opens on the Clip tab";

    QStringList entries;
    const QList<QAction*> actions = w.tray().menu()->actions();
    for (QAction* a : actions)
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries,
              (QStringList{"Show &Lumarick", "Clear &ClipBoard", "-", "Save Window&Position",
                           "Ce&nter and Save", "Reposition &Manually", "-", "&Always on Top", "&Settings...",
                           "-", "&Info...", "Start&Help...", "-", "E&xit Lumarick"}));
}

// "1" stands for on and "2" for off. From the seeded "2" the three toggles store "1", "2" and "1",
// and the window's state, the check mark and the stored value have to agree.
TEST_F(TrayWindowTest, AlwaysOnTopFollowsTheSettingAndTheMenu)
{
    seedLaterStart();
    seed("Intern", "AlwaysOnTop", "2");
    TrayWindow& w = start();
    QAction* onTop = w.tray().menuEntry(trayMenu::kAlwaysOnTop);
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_FALSE(isTopmost(&w));

    // Each toggle shows the window; twice restores "1" and the check mark.
    onTop->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(isTopmost(&w));
    EXPECT_EQ(read("Intern", "AlwaysOnTop"), QStringLiteral("1"));
    // Hidden before the second toggle, to show that switching the state off brings the window up
    // just as switching it on does.
    w.setMinimizedState();
    onTop->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(isTopmost(&w));
    EXPECT_EQ(read("Intern", "AlwaysOnTop"), QStringLiteral("2"));
    onTop->trigger();
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_EQ(read("Intern", "AlwaysOnTop"), QStringLiteral("1"));
}

// The dialog is opened before the main window has ever been shown, so its OK has to cut the loaded
// lists while there are no pages yet; the page built afterwards must then show the shorter list.
TEST_F(TrayWindowTest, TheSettingsEntryOpensOneSettingsDialogWhoseOkReloadsTheLists)
{
    seedLaterStart();
    for (int n = 0; n < 8; ++n) {
        const std::string section = "ClipEntry" + std::to_string(n);
        seed(section.c_str(), section.c_str(), ("entry " + std::to_string(n)).c_str());
    }
    TrayWindow& w = start();
    ASSERT_FALSE(w.isWindowBuilt());

    w.tray().menuEntry(trayMenu::kSettings)->trigger();
    QWidget* settings = openWindow(names::settings::kWindow);
    ASSERT_NE(settings, nullptr);
    auto* clipSize = settings->findChild<QLineEdit*>(QLatin1String(names::settings::kClipListSizeBox));
    ASSERT_NE(clipSize, nullptr);
    clipSize->setText(QStringLiteral("4"));
    // Chosen again while open: the same dialog comes up, with what was typed in it.
    w.tray().menuEntry(trayMenu::kSettings)->trigger();
    // The same pointer means the second choice raised the open dialog instead of making another,
    // which would have lost the typed 4.
    EXPECT_EQ(openWindow(names::settings::kWindow), settings);
    EXPECT_EQ(clipSize->text(), QStringLiteral("4"));

    QTest::mouseClick(settings->findChild<QPushButton*>(QLatin1String(names::settings::kOkButton)),
                      Qt::LeftButton);
    WAIT_TRUE(openWindow(names::settings::kWindow) == nullptr);
    // The box takes a number of entries, while the store keeps the index of the last one: 4 typed
    // is stored as "3", the list keeps rows 0 to 3, and ClipEntry4 is gone from the store.
    EXPECT_EQ(read("Intern", "ClipEntriesMax"), QStringLiteral("3"));
    EXPECT_EQ(w.lists().clip().rows(), 4);
    EXPECT_EQ(read("ClipEntry4", "ClipEntry4"), QStringLiteral("<missing>"));

    w.showMainWindow();
    ASSERT_NE(w.lists().clipTab(), nullptr);
    EXPECT_EQ(w.lists().clipTab()->list()->model()->rowCount(), 4);
}

// A window that stays on top would cover its own dialogs, so it leaves that state while a
// secondary window or a message box is open and returns to it afterwards. The test goes through
// this with the window visible, hidden, and with the setting off, when there is nothing to give
// back.
TEST_F(TrayWindowTest, SecondaryWindowsAndMessageBoxesLieAboveATopmostMainWindow)
{
    seedLaterStart();
    TrayWindow& w = start();
    w.showMainWindow();
    ASSERT_TRUE(isTopmost(&w));

    w.tray().menuEntry(trayMenu::kInfo)->trigger();
    QWidget* info = openWindow(names::about::kWindow);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(isTopmost(&w));
    info->close();
    EXPECT_TRUE(isTopmost(&w));

    // Opened while the main window is hidden: it stays hidden, and gets its band back.
    w.setMinimizedState();
    w.openInfoWindow();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(isTopmost(&w));
    openWindow(names::about::kWindow)->close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(isTopmost(&w));
    w.showMainWindow();

    // Starts as true, so the check below also fails if the prompt was never asked and onAsk never
    // ran.
    bool topmostWhileAsking = true;
    // Runs while the question is open, the only moment at which the lowered state can be seen; by
    // the time messageBox() returns it has been restored.
    prompt_.onAsk = [&] { topmostWhileAsking = isTopmost(&w); };
    prompt_.answers = {Prompt::Answer::No};
    EXPECT_EQ(w.messageBox(QStringLiteral("Sure?"), Prompt::Icon::Question, Prompt::Buttons::YesNo,
                           QStringLiteral("Lumarick")),
              Prompt::Answer::No);
    EXPECT_FALSE(topmostWhileAsking);
    EXPECT_TRUE(isTopmost(&w));
    EXPECT_TRUE(w.isVisible());

    // With the band switched off nothing changes around the box or a secondary window.
    w.tray().menuEntry(trayMenu::kAlwaysOnTop)->trigger();
    w.openInfoWindow();
    EXPECT_FALSE(isTopmost(&w));
    openWindow(names::about::kWindow)->close();
    EXPECT_FALSE(isTopmost(&w));
    prompt_.onAsk = [&] { topmostWhileAsking = isTopmost(&w); };
    EXPECT_EQ(w.messageBox(QStringLiteral("Note"), Prompt::Icon::Information, Prompt::Buttons::Ok,
                           QStringLiteral("Lumarick")),
              Prompt::Answer::Ok);
    EXPECT_FALSE(topmostWhileAsking);
    EXPECT_FALSE(isTopmost(&w));

    // A hidden main window stays hidden around a message box.
    w.tray().menuEntry(trayMenu::kAlwaysOnTop)->trigger();
    // The toggle before this switched the state back on but also showed the window, so it has to
    // be hidden again for this case.
    w.setMinimizedState();
    w.messageBox(QStringLiteral("Note"), Prompt::Icon::Information, Prompt::Buttons::Ok,
                 QStringLiteral("Lumarick"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(isTopmost(&w));
}

// Follows one position through saving, showing again and centring. 1500 and 900 twips are exactly
// 100 and 60 pixels at 15 twips each, so the stored numbers come back without rounding.
TEST_F(TrayWindowTest, PositionIsSavedCentredAndRestored)
{
    seedLaterStart();
    TrayWindow& w = start();
    w.showMainWindow();
    moveWindowTwips(&w, 1500, 900);
    w.tray().menuEntry(trayMenu::kSavePosition)->trigger();
    EXPECT_EQ(read("Intern", "Left"), QStringLiteral("1500"));
    EXPECT_EQ(read("Intern", "Top"), QStringLiteral("900"));

    // Moved but not saved: after hiding and showing, the window must be at the stored 1500, 900
    // and not where it was last.
    moveWindowTwips(&w, 3000, 3000);
    w.setMinimizedState();
    w.showMainWindow();
    EXPECT_EQ(windowPosTwips(&w), QPoint(1500, 900));

    w.tray().menuEntry(trayMenu::kCentreAndSave)->trigger();
    EXPECT_EQ(read("Intern", "Left"), QStringLiteral("<missing>")); // "" reads as missing
    // Read again with another default. Getting "d" back shows that the default was used, and that
    // the text "<missing>" is not itself what the store holds.
    EXPECT_EQ(store_->readSetting("Intern", "Left", "d"), "d");
    EXPECT_EQ(store_->readSetting("Intern", "Top", "d"), "d");
    EXPECT_EQ(windowPosTwips(&w) / 15, centredTwips(&w) / 15);
}

// Where the desktop places and stacks our windows itself, the four entries that need to place the
// window or keep it on top say why they do nothing: at the first use of any of them in a run, and
// again in the next run. What they store stays usable on desktops where they work; only a saved
// position is not stored, since a Wayland window never learns where it was put.
TEST_F(TrayWindowTest, OnWaylandWindowsThePlacementEntriesSayOnceARunWhyNothingHappens)
{
    seedLaterStart();
    seed("Intern", "Left", "1500");
    seed("Intern", "Top", "900");
    // "Save Window&Position" last, so that a position it stored would stay.
    const QStringList entries{trayMenu::kCentreAndSave, trayMenu::kRepositionManually, trayMenu::kAlwaysOnTop,
                              trayMenu::kSavePosition};
    // Set before start(), which copies it into the environment; a window that is already running
    // would not notice a change.
    waylandWindows_ = true;
    for (const QString& first : entries) {
        SCOPED_TRACE(first.toStdString());
        // Emptied for each run, so the size of 1 checked below counts this run's messages only.
        prompt_.calls.clear();
        TrayWindow& w = start();
        w.showMainWindow();
        w.tray().menuEntry(first)->trigger();
        ASSERT_EQ(prompt_.calls.size(), 1);
        EXPECT_EQ(prompt_.calls[0].title, kWaylandWindowsTitle);
        EXPECT_EQ(prompt_.calls[0].text, kWaylandWindowsText);
        EXPECT_EQ(prompt_.calls[0].icon, Prompt::Icon::Information);
        EXPECT_EQ(prompt_.calls[0].buttons, Prompt::Buttons::Ok);
        // Goes through the four entries again, including the one just used, to show that the
        // message is not repeated. In the run that begins with "&Always on Top" this toggles it
        // twice, in the others once: 1 + 1 + 2 + 1 gives the five toggles counted below.
        for (const QString& entry : entries) {
            // "Save Window&Position" is enabled only while the window is visible, and a disabled
            // QAction ignores trigger(), so the window is brought up before each entry.
            w.showMainWindow();
            w.tray().menuEntry(entry)->trigger();
        }
        EXPECT_EQ(prompt_.calls.size(), 1);
        // "Ce&nter and Save" stored the centred place; "Save Window&Position" stored nothing over it.
        EXPECT_EQ(read("Intern", "Left"), QStringLiteral("<missing>"));
        EXPECT_EQ(read("Intern", "Top"), QStringLiteral("<missing>"));
        EXPECT_TRUE(openWindow(names::winPos::kWindow));
        // Puts a stored place back for the next run, so that finding none at its end again proves
        // that centring cleared it.
        seed("Intern", "Left", "1500");
        seed("Intern", "Top", "900");
    }
    // "&Always on Top" still stores each choice, which the next start reads: toggled five times
    // from "1" over the four starts, it ends at "2".
    EXPECT_FALSE(window_->tray().menuEntry(trayMenu::kAlwaysOnTop)->isChecked());
    EXPECT_EQ(read("Intern", "AlwaysOnTop"), QStringLiteral("2"));

    // On windows the program places, the entries do their work without a word.
    waylandWindows_ = false;
    prompt_.calls.clear();
    TrayWindow& w = start();
    w.showMainWindow();
    for (const QString& entry : entries) {
        w.showMainWindow();
        w.tray().menuEntry(entry)->trigger();
    }
    EXPECT_TRUE(prompt_.calls.isEmpty());
    // Centring emptied the stored place and the save, which comes last in the list, filled it
    // again; on Wayland windows the same order left it empty.
    EXPECT_NE(read("Intern", "Left"), QStringLiteral("<missing>"));
}

// The two coordinates are judged separately: with "abc" and "900" the window is centred across but
// keeps its height of 60 pixels. A stored 0 is a real position and not taken as absent, while -300
// would put the title bar above the screen and is replaced.
TEST_F(TrayWindowTest, AStoredPlaceThatIsNoNumberOrOffTheScreenIsCentred)
{
    struct Case {
        const char* left;
        const char* top;
        bool leftKept;
        bool topKept;
    } cases[] = {
        {"abc", "900", false, true},         {"1500", "1E", true, false}, // "1E" is not a plain number
        {"-999999", "999999", false, false}, {"1500", "-300", true, false}, {"0", "0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "," + c.top);
        // A fresh fixture for each case, so neither the window nor the place of the case before
        // has an influence.
        TearDown();
        SetUp();
        seedLaterStart();
        seed("Intern", "Left", c.left);
        seed("Intern", "Top", c.top);
        TrayWindow& w = start();
        w.showMainWindow();
        const QPoint at = windowPosTwips(&w) / 15;
        const QPoint centred = centredTwips(&w) / 15;
        // The kept values are multiples of 15, so the whole-number division here and the rounding
        // of QPoint above agree: 1500 gives 100.
        EXPECT_EQ(at.x(), c.leftKept ? QByteArray(c.left).toInt() / 15 : centred.x());
        EXPECT_EQ(at.y(), c.topKept ? QByteArray(c.top).toInt() / 15 : centred.y());
    }
}

// Checks the geometry by numbers alone, so it needs no second monitor. A place counts for a
// monitor when enough of the title bar to take hold of lies on it.
TEST_F(TrayWindowTest, APlaceOnASecondMonitorIsOnTheDesktop)
{
    // Two monitors of 1280 x 1024 pixels side by side, in twips at 96 DPI.
    const QRectF left(0, 0, 19200, 15360);
    // Begins where the left monitor ends: 1280 pixels of 15 twips are 19200, and 1024 pixels are
    // 15360.
    const QRectF right(19200, 0, 19200, 15360);
    const double width = 5412;
    const double grip = 48 * 15;
    const double titleBar = 24 * 15;
    // At x 19000 the window reaches to 24412, so just 200 twips lie on the left monitor, less than
    // the grip of 720, and 5212 on the right one. At x -5000 only 412 twips are on the left
    // monitor. At y 15300 the title bar would end at 15660, below the edge at 15360, and at y -200
    // it begins above the screen; both count as off.
    const struct {
        double x;
        double y;
        bool onLeft;
        bool onRight;
    } cases[] = {
        {21000, 1500, false, true},  {1500, 1500, true, false},    {19000, 1500, false, true},
        {40000, 1500, false, false}, {21000, 15300, false, false}, {21000, -200, false, false},
        {-5000, 1500, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(titleBarOnArea(left, c.x, c.y, width, grip, titleBar), c.onLeft);
        EXPECT_EQ(titleBarOnArea(right, c.x, c.y, width, grip, titleBar), c.onRight);
    }
    // The whole desktop is every screen with its offset.
    const QList<QRectF> desktop = desktopTwips(nullptr);
    // An assertion and not an expectation, because first() below must not be called on an empty
    // list.
    ASSERT_EQ(desktop.size(), QGuiApplication::screens().size());
    const QRect first = QGuiApplication::screens().first()->geometry();
    const ScreenTwips t = screenTwips(nullptr);
    // The offset is scaled along with the size, so a screen that does not begin at 0, 0 keeps its
    // place on the desktop.
    EXPECT_EQ(desktop.first(), QRectF(first.x() * t.twipsPerPixelX, first.y() * t.twipsPerPixelY,
                                      first.width() * t.twipsPerPixelX, first.height() * t.twipsPerPixelY));
}

// Saving for the session stores the lists as an exit does, but stops nothing: the session's end
// can still be called off, so the clipboard watcher must go on and no ended signal may come.
TEST_F(TrayWindowTest, ASessionSaveRequestStoresTheListsAndTheProgramGoesOn)
{
    seedLaterStart();
    TrayWindow& w = start();
    w.lists().pad().addEntry(QStringLiteral("kept at the checkpoint"), 0);
    w.saveForSession();
    EXPECT_EQ(read("PermEntry0", "PermEntry0"), QStringLiteral("kept at the checkpoint"));
    EXPECT_FALSE(w.hasEnded());
    EXPECT_EQ(endedSpy_->count(), 0);
    EXPECT_TRUE(w.lists().watcher().isActive());
}

// The refusal comes before the start touches anything: there is no tray icon, no start help and no
// version stamp, so the running instance's store stays as it is. The window has still to emit
// ended once.
TEST_F(TrayWindowTest, ASecondInstanceIsRefusedAndEnds)
{
    TrayWindow& w = start(/*anotherInstance=*/true);
    EXPECT_FALSE(started_);
    ASSERT_EQ(prompt_.calls.size(), 1);
    EXPECT_EQ(prompt_.calls[0].title, QStringLiteral("Start of Lumarick aborted"));
    EXPECT_EQ(prompt_.calls[0].text,
              QStringLiteral(
                  "The start of Lumarick has been aborted, because an instance of the program is running "
                  "already. To display the form, click on the traybar icon."));
    EXPECT_EQ(prompt_.calls[0].icon, Prompt::Icon::Information);
    EXPECT_EQ(prompt_.calls[0].buttons, Prompt::Buttons::Ok);
    EXPECT_EQ(w.tray().icon(), nullptr);
    EXPECT_EQ(endedSpy_->count(), 1);
    EXPECT_EQ(openWindow(names::startHelp::kWindow), nullptr);
    // It never got to its version stamp.
    EXPECT_EQ(read("Extern", "LumarickVMajor"), QStringLiteral("<missing>"));
}

// A first start is used because it leaves the start help open; with the info window added, the
// exit has two secondary windows to close.
TEST_F(TrayWindowTest, EndingsRunTheShutdownOnceAndCloseEveryWindow)
{
    TrayWindow& w = start();
    ASSERT_NE(openWindow(names::startHelp::kWindow), nullptr);
    w.openInfoWindow();
    ASSERT_NE(openWindow(names::about::kWindow), nullptr);

    w.tray().menuEntry(trayMenu::kExit)->trigger();
    EXPECT_EQ(endedSpy_->count(), 1);
    EXPECT_TRUE(w.hasEnded());
    EXPECT_EQ(w.tray().icon(), nullptr);
    EXPECT_EQ(openWindow(names::startHelp::kWindow), nullptr);
    EXPECT_EQ(openWindow(names::about::kWindow), nullptr);
    EXPECT_TRUE(prompt_.calls.isEmpty()) << "the user's own exit shows no message";

    // Called after the window has ended: it reports success again but must not emit ended a second
    // time.
    EXPECT_TRUE(w.unload(TrayWindow::UnloadReason::TaskManager));
    EXPECT_EQ(endedSpy_->count(), 1) << "a second ending does nothing";
}

TEST_F(TrayWindowTest, TheTaskManagersEndShowsItsMessage)
{
    seedLaterStart();
    TrayWindow& w = start();
    ASSERT_TRUE(w.unload(TrayWindow::UnloadReason::TaskManager));
    ASSERT_EQ(prompt_.calls.size(), 1);
    EXPECT_EQ(prompt_.calls[0].title, QStringLiteral("Lumarick terminated by Task Manager"));
    EXPECT_EQ(prompt_.calls[0].icon, Prompt::Icon::Critical);
    EXPECT_EQ(prompt_.calls[0].buttons, Prompt::Buttons::Ok);
    // Only the text before and after the quoted contact is compared, so the contact itself can
    // change without touching this test.
    EXPECT_TRUE(prompt_.calls[0].text.startsWith(
        QStringLiteral("Lumarick has just been terminated by the Task Manager. Obviously you encountered a "
                       "severe error. If this "
                       "is the case, we apologize and ask you to report the error and the conditions that "
                       "caused it via Email to \"")));
    EXPECT_TRUE(prompt_.calls[0].text.endsWith(
        QStringLiteral("\" so we can fix it. Thank you for your cooperation.")));
    EXPECT_EQ(endedSpy_->count(), 1);
}

// A store file that is no store: the program runs on the defaults, says so once at start (a Pad
// entry used to be "Added" and lost without a word), shows it in the tray icon's tooltip, and never
// touches the file, whatever is added and however it ends.
namespace {

// The main window's parts over a store file that holds the given bytes, which are no database.
struct OverAFileThatIsNoStore {
    // Writes the file and opens the store on it in the initialiser list. A constructor cannot use
    // the ASSERT macros, so the outcome is kept in written, and a test asserts dir.isValid() and
    // written before it relies on the rest.
    explicit OverAFileThatIsNoStore(const QByteArray& content)
        : path(dir.filePath(QStringLiteral("Lumarick.sqlite3"))), written(writeFile(path, content)),
          hive(path.toStdString()), store(hive, nullptr, "/opt/lumarick/bin/lumarick"), settings(store)
    {
    }

    // True only if the whole content was accepted; write() returns -1 on an error, which matches
    // no size. The file is closed as the function returns, before the hive opens the same path.
    // Static, since it runs while the struct is still being built.
    static bool writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    // Makes a window that reports to this struct's prompt, which is how the tests see its
    // messages. The window must therefore be destroyed before the struct; declaring it after the
    // struct does that.
    std::unique_ptr<TrayWindow> window()
    {
        TrayWindow::Environment env;
        env.trayWaitMs = 600000;
        return std::make_unique<TrayWindow>(settings, prompt, env);
    }

    // Members are initialised in the order of declaration, whatever the initialiser list says, and
    // this order matters: the directory before the path in it, the file written before the hive
    // opens it, the hive before the store and the store before the settings. Destruction runs
    // backwards, so the hive is gone before the directory is removed.
    QTemporaryDir dir;
    const QString path;
    const bool written;
    store::SqliteHive hive;
    store::SettingsStore store;
    Settings settings;
    test::FakePrompt prompt;
};

} // namespace

TEST(TrayWindowStoreFaults, AFileThatIsNoStoreIsToldOnceAndStaysUntouched)
{
    QByteArray garbage(4096, '\0');
    // Fixed bytes, the same in each run: 0, 138, 25, 163 and so on, going through the 251 values
    // from 0 to 250 before they repeat.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    // The text has 22 bytes, fewer than the 100 of an SQLite header, and the other content has
    // 4096, so both a file too short for a header and one with a wrong header are tried.
    const QByteArray contents[] = {QByteArrayLiteral("this is not a database"), garbage};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.left(22).toStdString());
        OverAFileThatIsNoStore parts(content);
        ASSERT_TRUE(parts.dir.isValid());
        ASSERT_TRUE(parts.written);
        const QTemporaryDir& dir = parts.dir;
        const QString& path = parts.path;
        EXPECT_FALSE(parts.hive.usable());
        test::FakePrompt& prompt = parts.prompt;
        {
            // The inner block destroys the window before the file is read back, so a write during
            // its destruction would be noticed too.
            const std::unique_ptr<TrayWindow> window = parts.window();
            TrayWindow& w = *window;
            ASSERT_TRUE(w.startUp());
            // Start-up succeeds in spite of the unusable store, and the message may come only
            // after it has returned, so the test waits for it.
            WAIT_EQ(prompt.calls.size(), 1);
            EXPECT_EQ(prompt.calls[0].title, kStoreUnusableTitle);
            EXPECT_EQ(prompt.calls[0].icon, Prompt::Icon::Critical);
            EXPECT_EQ(prompt.calls[0].buttons, Prompt::Buttons::Ok);
            EXPECT_TRUE(prompt.calls[0].text.contains(QLatin1Char('"') + path + QLatin1Char('"')))
                << prompt.calls[0].text.toStdString();
            EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("the file is not a database")));
            EXPECT_TRUE(prompt.calls[0].text.contains(
                QStringLiteral("nothing you copy, add or change will be kept")));
            EXPECT_EQ(w.tray().icon()->toolTip(), kStoreUnusableToolTip);

            QWidget* startHelp = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(names::startHelp::kWindow) && top->isVisible())
                    startHelp = top;
            ASSERT_NE(startHelp, nullptr) << "nothing stored says the start help was turned off";
            // Closed first, because the main window is not topmost while the start help is open.
            startHelp->close();
            EXPECT_TRUE(isTopmost(&w)) << "the default of \"AlwaysOnTop\" applies";
            EXPECT_TRUE(w.tray().menuEntry(trayMenu::kAlwaysOnTop)->isChecked());
            w.showMainWindow();
            // Adding works on the list in memory, so the entry is there in slot 0 although it
            // cannot be stored. The position, the minimize and the exit that follow each give the
            // window another occasion to save.
            w.lists().padTab()->setPadText(QStringLiteral("kept nowhere"));
            w.lists().padTab()->onAddClicked();
            EXPECT_EQ(w.lists().pad().slot(0), QStringLiteral("kept nowhere"));
            w.tray().menuEntry(trayMenu::kSavePosition)->trigger();
            w.onMinimizeClicked();
            // Neither the saves nor a wait of the retry repeat the message.
            QTest::qWait(300);
            w.tray().menuEntry(trayMenu::kExit)->trigger();
            EXPECT_TRUE(w.hasEnded());
            EXPECT_EQ(prompt.calls.size(), 1);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        // Also shows that nothing was left beside the file, such as a journal of SQLite or a
        // replacement store.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Lumarick.sqlite3")});
    }
}

// Once the file is moved away the retry starts a new store: the state clears and what was added
// meanwhile is kept in it.
TEST(TrayWindowStoreFaults, TheStateClearsOnceTheFileIsMovedAway)
{
    OverAFileThatIsNoStore parts(QByteArrayLiteral("this is not a database"));
    ASSERT_TRUE(parts.dir.isValid());
    ASSERT_TRUE(parts.written);
    const QTemporaryDir& dir = parts.dir;
    const QString& path = parts.path;
    store::SqliteHive& hive = parts.hive;
    store::SettingsStore& store = parts.store;
    test::FakePrompt& prompt = parts.prompt;
    const std::unique_ptr<TrayWindow> window = parts.window();
    TrayWindow& w = *window;
    ASSERT_TRUE(w.startUp());
    WAIT_EQ(prompt.calls.size(), 1);
    // Added and stored while the store is unusable, so the entry exists only in memory until the
    // retry succeeds.
    w.lists().pad().addEntry(QStringLiteral("added meanwhile"), 0);
    w.lists().storeLists();

    // Renamed within the same directory: the path becomes free for a new store, and the old
    // content is not deleted.
    ASSERT_TRUE(QFile::rename(path, dir.filePath(QStringLiteral("moved away"))));
    // The retry of a store that is no store comes every 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hive.usable(); }, 6000));
    // The tooltip and the stored entry can follow a little after the hive becomes usable, so both
    // are waited for.
    WAIT_EQ(w.tray().icon()->toolTip(), QStringLiteral("Lumarick"));
    WAIT_EQ(QString::fromStdString(store.readSetting("PermEntry0", "PermEntry0", "<missing>")),
            QStringLiteral("added meanwhile"));
    w.tray().menuEntry(trayMenu::kExit)->trigger();
    EXPECT_EQ(prompt.calls.size(), 1);
}

// Follows the three lists from the store into memory, onto the pages and back. The changes are
// made on the lists directly, so only the minimize and the exit can have brought them to the
// store.
TEST_F(TrayWindowTest, TheListsLoadAtStartAndReachTheStoreAtMinimizeAndExit)
{
    seedLaterStart();
    seed("ClipEntry0", "ClipEntry0", "current");
    seed("ClipEntry1", "ClipEntry1", "older");
    seed("PermEntry0", "PermEntry0", "saved text");
    seed("ToDoEntry0", "ToDoEntry0", "task");
    seed("ToDoEntry0", "Check", "True");
    // The same text as the top clip entry, so the start has nothing new to take in and the list
    // keeps its 2 rows.
    QGuiApplication::clipboard()->setText(QStringLiteral("current"));
    TrayWindow& w = start();
    Lists& lists = w.lists();
    EXPECT_EQ(lists.clip().rows(), 2);
    EXPECT_EQ(lists.pad().slot(0), QStringLiteral("saved text"));
    ASSERT_EQ(lists.todo().rows(), 1);
    EXPECT_TRUE(lists.todo().isChecked(0));
    // The pages are built when the window first shows; they show what start-up loaded.
    EXPECT_FALSE(w.isWindowBuilt());
    EXPECT_EQ(lists.clipTab(), nullptr);
    w.showMainWindow();
    EXPECT_EQ(lists.clipTab()->currentEntryBox()->text(), QStringLiteral("current"));
    // The saved pad text is in the list, but the edit box starts empty.
    EXPECT_EQ(lists.padTab()->padText(), QString());
    EXPECT_TRUE(lists.watcher().isActive());

    lists.pad().addEntry(QStringLiteral("new pad"), 0);
    lists.todo().setChecked(0, false);
    lists.clip().addEntry(QStringLiteral("typed"), 1);
    w.showMainWindow();
    w.onMinimizeClicked();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(read("PermEntry0", "PermEntry0"), QStringLiteral("new pad"));
    EXPECT_EQ(read("ClipEntry1", "ClipEntry1"), QStringLiteral("typed"));
    EXPECT_EQ(read("ToDoEntry0", "Check"), QStringLiteral("False"));

    lists.pad().addEntry(QStringLiteral("at exit"), 0);
    w.tray().menuEntry(trayMenu::kExit)->trigger();
    EXPECT_TRUE(w.hasEnded());
    EXPECT_EQ(read("PermEntry0", "PermEntry0"), QStringLiteral("at exit"));
    // The exit ends the program's work without destroying the window object, so its lists can
    // still be read here.
    EXPECT_FALSE(lists.watcher().isActive());
}

// With "1" the completed task is removed at the end and "open" moves up from row 1 to row 0; with
// "2" or an empty setting "done" stays first. The result must be the same whether the pages were
// ever built or not, and on an abrupt end.
TEST_F(TrayWindowTest, AutoRefreshSweepsCompletedTasksOutAtTheEnd)
{
    enum End { ExitShown, ExitNeverShown, Abrupt };
    const struct {
        const char* autoRefresh;
        End end;
        const char* firstTask;
    } cases[] = {{"1", ExitShown, "open"},      {"2", ExitShown, "done"}, {"1", ExitNeverShown, "open"},
                 {"2", ExitNeverShown, "done"}, {"1", Abrupt, "open"},    {"", Abrupt, "done"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.autoRefresh) + " " + std::to_string(c.end));
        seedLaterStart();
        // The cases share one store, so the setting and both tasks are written anew each time; a
        // sweep in the case before has changed them.
        seed("Intern", "AutoRefresh", c.autoRefresh);
        seed("ToDoEntry0", "ToDoEntry0", "done");
        seed("ToDoEntry0", "Check", "True");
        seed("ToDoEntry1", "ToDoEntry1", "open");
        seed("ToDoEntry1", "Check", "False");
        TrayWindow& w = start();
        if (c.end == ExitShown) {
            w.showMainWindow();
            EXPECT_EQ(w.tabs()->widget(4), static_cast<QWidget*>(w.lists().todoTab()));
            EXPECT_EQ(w.tabs()->tabText(4), QStringLiteral("ToDo"));
        }
        if (c.end == Abrupt)
            w.storeOnAbruptEnd();
        else
            w.tray().menuEntry(trayMenu::kExit)->trigger();
        EXPECT_EQ(read("ToDoEntry0", "ToDoEntry0"), QLatin1String(c.firstTask));
        if (c.end == ExitShown) {
            EXPECT_EQ(w.lists().todoTab()->lengthLine()->caption(),
                      QLatin1String(c.autoRefresh[0] == '1' ? "Refreshed" : ""));
        }
        // Destroyed before the next case seeds the store, so that no old window is left to write
        // its own lists over the new values. The reference w is not valid after this.
        window_.reset();
    }
}

// Clearing empties the top entry but keeps its row, so the older entry stays at row 1 and in the
// store.
TEST_F(TrayWindowTest, ClearClipBoardFromTheTrayMenu)
{
    seedLaterStart();
    seed("ClipEntry0", "ClipEntry0", "current");
    seed("ClipEntry1", "ClipEntry1", "older");
    QGuiApplication::clipboard()->setText(QStringLiteral("current"));
    TrayWindow& w = start();
    w.showMainWindow();
    w.tray().menuEntry(trayMenu::kClearClipboard)->trigger();
    EXPECT_TRUE(w.isVisible()) << "\"Minimize\" is \"2\"";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(w.lists().clip().rows(), 2);
    EXPECT_EQ(w.lists().clip().slot(0), QString());
    EXPECT_EQ(w.lists().clipTab()->currentEntryBox()->text(), QString());
    EXPECT_EQ(w.lists().clipTab()->lengthLine()->caption(), QStringLiteral("Cleared"));
    // The top entry is now empty, and an empty value reads as "<missing>".
    EXPECT_EQ(read("ClipEntry0", "ClipEntry0"), QStringLiteral("<missing>"));
    EXPECT_EQ(read("ClipEntry1", "ClipEntry1"), QStringLiteral("older"));

    // Seeded while the window is running, so the menu entry has to look the setting up when it is
    // chosen and not just at the start.
    seed("Intern", "Minimize", "1");
    w.lists().clip().removeAll();
    w.tray().menuEntry(trayMenu::kClearClipboard)->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.lists().clip().rows(), 1) << "an emptied list gets one empty entry";
}

} // namespace lumarick
