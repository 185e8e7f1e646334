#pragma once

#include "core/Prompt.h"
#include "dialogs/WinPosDialog.h"
#include "widgets/WindowOps.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QPushButton;
class QTabWidget;

namespace lumarick {

class CalcTab;
class Clipboard;
class Lists;
class Clock;
class SecondaryWindow;
class Settings;
class TimerTab;
class TrayIcon;

namespace store {
class Hive;
}

// The main window: its start-up and shutdown, placement and the always-on-top band, and the
// message box routine the whole program goes through. Its tray icon and menu are a TrayIcon.
class TrayWindow : public QWidget, public WindowOps, public MainWindowMover {
    Q_OBJECT
public:
    // Why the window is being unloaded; only the user's close is refused.
    enum class UnloadReason { UserClose, TaskManager, Program, SessionEnd };

    struct Environment {
        std::function<bool()> anotherInstanceRunning; // empty: never
        store::Hive* legacyHive = nullptr;            // an earlier version's settings, if any
        std::string legacyRoot;
        QString programFile;            // default: the running executable
        int trayWaitMs = 4000;          // how long to wait for a tray host before showing the window
        Clipboard* clipboard = nullptr; // default: the clipboard through QClipboard
        Clock* clock = nullptr;         // default: the system clock
        // Whether our windows are Wayland windows, which the desktop places and stacks itself.
        // Default: whether Qt's platform is Wayland's.
        std::optional<bool> waylandWindows;
    };

    TrayWindow(Settings& settings, Prompt& prompt, Environment environment, QWidget* parent = nullptr);
    ~TrayWindow() override;

    // Builds the window and runs the start-up steps. False when the start was refused (another
    // instance runs) and the window has closed again.
    bool startUp();

    // Ends the window for the reason: the user's close only minimises it; every other reason stores
    // the lists and runs the shutdown steps, and ended() follows. Returns whether the window ended.
    bool unload(UnloadReason reason);
    bool hasEnded() const { return ended_; }
    // The process is ending without the event loop (the display connection broke): store what the
    // shutdown would store, touching no window.
    void storeOnAbruptEnd();
    bool isUnloading() const { return unloading_; }
    // The session manager asks to save (a checkpoint, or a logout that may still be cancelled):
    // the lists reach the store and the program goes on. The session's real end quits the event
    // loop, and the shutdown follows then.
    void saveForSession();

    // Handlers of the window's own controls and of the tray menu.
    void onMinimizeClicked();
    void saveWindowPosition();
    void centreAndSavePosition();
    void toggleAlwaysOnTop();
    void exitProgram();
    void clearClipboard();

    TrayIcon& tray() const { return *tray_; }
    // The main window's tabs, built if the window has not been shown yet.
    QTabWidget* tabs();
    bool isWindowBuilt() const { return tabs_ != nullptr; }
    // Showing the window builds it first.
    void setVisible(bool visible) override;
    Lists& lists() const { return *lists_; }

    // The one way to show a message box: keeps it above a topmost main window.
    Prompt::Answer messageBox(const QString& text, Prompt::Icon icon, Prompt::Buttons buttons,
                              const QString& title);

    // WindowOps
    QWidget* mainWindow() override { return this; }
    bool isMinimizedState() const override;
    void setMinimizedState() override;
    void storeListsAndMinimize() override { onMinimizeClicked(); }
    void trackSecondaryWindow(QWidget* window) override;
    void openInfoWindow() override;
    void openLogoWindow(QWidget* over) override;
    // MainWindowMover
    void showMainWindow() override;
    void moveMainWindow(int leftTwips, int topTwips) override;
    bool saveEntryEnabled() const override;

    // What a launcher or a key binding gave the process that asks us to show the window, so that
    // the desktop lets the window take the focus: the X11 startup id, the Wayland activation token.
    struct Arrival {
        QByteArray startupId;
        QByteArray activationToken;
    };
    // The command line's requests. Show: as a left press on the tray icon, on tab `tab` (-1 keeps
    // the current one), with the keyboard focus. Toggle: the shown and active window is minimised
    // as "Minimize" does; otherwise as Show.
    void showFromOutside(int tab, const Arrival& arrival);
    void toggleFromOutside(const Arrival& arrival);
    // Entry `row` of the Clip- or Pad-List onto the clipboard, as a double click on its row.
    void chooseEntry(bool pad, int row);

    void openStartHelpWindow();
    void openWinPosWindow();
    // The tray menu's "&Settings...".
    void openSettingsWindow();

Q_SIGNALS:
    // The shutdown has finished: the program ends.
    void ended();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ensureWindowBuilt();
    void buildWindow();
    void loadPages();
    // Puts a tool's page in place of the placeholder page of tab `index`.
    void replacePage(int index, QWidget* page);

    void placeFromSettings();
    QPoint storedOrCentredPosition() const;
    void checkVersion();
    void addTrayIcon();
    // Start-up: a store that cannot be used is told once, and shown in the tray icon's tooltip
    // until it opens.
    void tellStoreUnusable();
    void updateTrayToolTip();
    // No tray host came: the window stays reachable as an ordinary window.
    void onTrayHostMissing();
    void closeSecondaryWindows();
    void storeLists();
    void finishShutdown();
    // Once the window is on the screen, asks the desktop for the focus with what the launcher gave.
    void takeFocusWhenShown(const Arrival& arrival);
    // The entries that place the window or keep it on top say once a run, where they cannot, why
    // nothing happens.
    void tellWindowsPlacedByDesktop();

    template <class Window, class... Args> void openSecondary(QPointer<SecondaryWindow>& slot, Args&... args);

    // The prompt the tabs and secondary windows get: their boxes go through messageBox too.
    class MessageBoxRoutine : public Prompt {
    public:
        explicit MessageBoxRoutine(TrayWindow& window) : window_(window) {}
        Answer ask(const QString& text, Icon icon, Buttons buttons, const QString& title) override
        {
            return window_.messageBox(text, icon, buttons, title);
        }

    private:
        TrayWindow& window_;
    };

    Settings& settings_;
    Prompt& prompt_; // only messageBox asks it directly
    MessageBoxRoutine messageBox_{*this};
    Environment env_;
    Clipboard& clipboard_;
    Clock& clock_;

    QTabWidget* tabs_ = nullptr;
    Lists* lists_ = nullptr;
    CalcTab* calcTab_ = nullptr;
    TimerTab* timerTab_ = nullptr;
    QPushButton* minimizeButton_ = nullptr;
    TrayIcon* tray_ = nullptr;
    // The tray menu's entries that this window enables and checks.
    QAction* savePositionEntry_ = nullptr;
    QAction* alwaysOnTopEntry_ = nullptr;
    bool trayMissing_ = false;
    bool waylandWindows_ = false;
    bool placementTold_ = false;
    bool nothingKept_ = false; // the store could not be used since the start

    QPointer<SecondaryWindow> about_;
    QPointer<SecondaryWindow> startHelp_;
    QPointer<SecondaryWindow> winPos_;
    QPointer<SecondaryWindow> settingsWindow_;
    QPointer<SecondaryWindow> logo_;
    QList<QPointer<QWidget>> secondary_;

    bool trimmedAfterBuild_ = false;
    bool pagesLoaded_ = false; // start-up has reached the steps that fill the pages
    bool unloading_ = false;
    bool ended_ = false;
};

} // namespace lumarick
