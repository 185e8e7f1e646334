#include "shell/Application.h"

#include "platform/QtClipboard.h"
#include "platform/SingleInstance.h"
#ifdef LUMARICK_X11_CLIPBOARD
#include "platform/X11Clipboard.h"
#endif
#include "shell/MessageBoxPrompt.h"
#include "shell/Settings.h"
#include "shell/TrayWindow.h"
#include "store/SettingsStore.h"
#ifdef Q_OS_WIN
#include "store/RegistryHive.h"
#else
#include "store/AutostartHive.h"
#include "store/SqliteHive.h"
#include "store/StorePaths.h"
#endif

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include "platform/SignalWatcher.h"

#include <csignal>
#endif

namespace lumarick {

namespace {

// The window whose lists must reach the store even when the process ends through exit(): the X11
// platform ends the program that way when the display goes away with the desktop session.
TrayWindow* g_running = nullptr;

void storeBeforeExit()
{
    if (g_running)
        g_running->storeOnAbruptEnd();
}

// Reading another program's clipboard through QClipboard blocks for seconds when that program
// does not answer; on X11 a reader of our own does it on its own thread.
std::unique_ptr<Clipboard> makeClipboard()
{
#ifdef LUMARICK_X11_CLIPBOARD
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11Clipboard>();
        if (x11->start())
            return x11;
    }
#endif
    return std::make_unique<QtClipboard>();
}

} // namespace

struct Application::Parts {
#ifdef Q_OS_WIN
    store::RegistryHive user{store::RegistryHive::Root::CurrentUser};
    store::RegistryHive machine{store::RegistryHive::Root::LocalMachine};
#else
    // The registry's stand-ins: one SQLite file per user, the user's own autostart folder (only root
    // may write the system's).
    store::SqliteHive user{store::DefaultStoreFile()};
    store::AutostartHive machine{store::UserAutostartFolder(), store::AutostartHive::Folder::MadeOnWrite};
#endif
    store::SettingsStore store{
        user, &machine, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString()};
    Settings settings{store};
    MessageBoxPrompt prompt;
    SingleInstance instance;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<TrayWindow> window;
};

Application::Application(QApplication& app) : app_(app), parts_(std::make_unique<Parts>()) {}

Application::~Application() = default;

int Application::run()
{
    QApplication::setQuitOnLastWindowClosed(false);
    Parts& p = *parts_;

    TrayWindow::Environment env;
    env.anotherInstanceRunning = [&p] { return p.instance.anotherInstanceRunning(); };
#ifdef Q_OS_WIN
    // Earlier versions kept their settings in the per-application area of the same registry.
    env.legacyHive = &p.user;
    env.legacyRoot = store::kLegacyAreaKey;
#endif
    p.clipboard = makeClipboard();
    env.clipboard = p.clipboard.get();
    p.window = std::make_unique<TrayWindow>(p.settings, p.prompt, env);
    TrayWindow* window = p.window.get();
    QObject::connect(
        window, &TrayWindow::ended, &app_, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

#ifdef Q_OS_UNIX
    // SIGTERM is how process managers end a program, the Task Manager's counterpart here;
    // SIGINT and SIGHUP come from a terminal. Each ends through the normal shutdown.
    auto* watcher = new SignalWatcher({SIGTERM, SIGINT, SIGHUP}, &app_);
    QObject::connect(watcher, &SignalWatcher::received, window, [window](int number) {
        if (window->hasEnded())
            return;
        if (window->isUnloading()) {
            // Asked again while the ending's own message is open: close it so the ending goes on.
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
            return;
        }
        window->unload(number == SIGTERM ? TrayWindow::UnloadReason::TaskManager
                                         : TrayWindow::UnloadReason::Program);
    });
#endif

    // A save request of the desktop session comes for checkpoints and for logouts that may still
    // be cancelled: store, and end only when the session ends (it quits the event loop).
    QObject::connect(&app_, &QGuiApplication::commitDataRequest, window,
                     [window](QSessionManager&) { window->saveForSession(); });

#ifndef Q_OS_WIN
    // Before the start-up writes the entry, so that an earlier version's choice is what it finds.
    p.machine.takeOverEarlierEntry(store::SystemAutostartFolder());
#endif
    if (!window->startUp())
        return 0;
    g_running = window;
    std::atexit(storeBeforeExit);
    const int code = QApplication::exec();
    g_running = nullptr;
    // Whatever ended the loop, the lists are stored before the process goes.
    window->unload(TrayWindow::UnloadReason::SessionEnd);
    return code;
}

} // namespace lumarick
