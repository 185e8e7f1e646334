#include "shell/Application.h"

#include "platform/ClipboardChoice.h"
#include "platform/QtClipboard.h"
#include "platform/SingleInstance.h"
#ifdef LUMARICK_X11_CLIPBOARD
#include "platform/X11Clipboard.h"
#endif
#ifdef LUMARICK_WAYLAND_CLIPBOARD
#include "platform/WaylandClipboard.h"
#endif
#include "core/ClipboardNotice.h"
#include "core/Settings.h"
#include "shell/RemoteService.h"
#include "shell/TrayWindow.h"
#include "store/SettingsStore.h"
#include "widgets/MessageBoxPrompt.h"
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
#include <QTimer>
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

std::unique_ptr<Clipboard> makeX11Clipboard()
{
#ifdef LUMARICK_X11_CLIPBOARD
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto x11 = std::make_unique<X11Clipboard>();
        if (x11->start())
            return x11;
    }
#endif
    return nullptr;
}

// Reading another program's clipboard through QClipboard blocks for seconds when that program
// does not answer, and on Wayland sees copies only while we have the focus: readers of our own do
// it on their own threads where the desktop lets them.
ClipboardChoice makeClipboard()
{
    ClipboardCandidates candidates;
#ifdef LUMARICK_WAYLAND_CLIPBOARD
    candidates.wayland = []() -> std::unique_ptr<Clipboard> {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return nullptr;
        // While a restarted compositor is awaited, the X11 reader or QClipboard stands in.
        auto wayland = std::make_unique<WaylandClipboard>([]() -> std::unique_ptr<Clipboard> {
            if (auto x11 = makeX11Clipboard())
                return x11;
            return std::make_unique<QtClipboard>();
        });
        if (wayland->start())
            return wayland;
        return nullptr;
    };
#endif
    candidates.x11 = makeX11Clipboard;
    candidates.qt = [] { return std::make_unique<QtClipboard>(); };
    return chooseClipboard(QGuiApplication::platformName(), candidates);
}

} // namespace

struct Application::Parts {
#ifdef Q_OS_WIN
    store::RegistryHive user{store::RegistryHive::Root::CurrentUser};
    store::RegistryHive machine{store::RegistryHive::Root::LocalMachine};
#else
    // The registry's stand-ins: one SQLite file per user, the user's own autostart folder (only root
    // may write the system's).
    store::SqliteHive user{store::defaultStoreFile()};
    store::AutostartHive machine{store::userAutostartFolder(), store::AutostartHive::Folder::MadeOnWrite};
#endif
    store::SettingsStore store{
        user, &machine, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString()};
    Settings settings{store};
    MessageBoxPrompt prompt;
    SingleInstance instance;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<TrayWindow> window;
    std::unique_ptr<RemoteService> remote;
};

Application::Application(QApplication& app) : Application(app, ShowRequest()) {}

Application::Application(QApplication& app, ShowRequest show)
    : app_(app), show_(show), parts_(std::make_unique<Parts>())
{
}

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
    ClipboardChoice choice = makeClipboard();
    p.clipboard = std::move(choice.clipboard);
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
    p.machine.takeOverEarlierEntry(store::systemAutostartFolder());
#endif
    if (!window->startUp())
        return 0;
    if (choice.focusOnly) {
        QTimer::singleShot(0, window, [&p] { tellFocusOnlyClipboard(p.settings, p.prompt); });
    }
    // Only the instance that holds the lock answers the command line.
    p.remote = std::make_unique<RemoteService>(*window);
    p.remote->registerOnBus();
    if (show_.wanted) {
        // The launcher's startup id and token were meant for this process: Qt uses them itself.
        window->showFromOutside(show_.tab, {qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")});
    }
    g_running = window;
    std::atexit(storeBeforeExit);
    const int code = QApplication::exec();
    g_running = nullptr;
    // Whatever ended the loop, the lists are stored before the process goes.
    window->unload(TrayWindow::UnloadReason::SessionEnd);
    return code;
}

} // namespace lumarick
