#include "core/CommandLine.h"
#include "shell/Application.h"
#include "shell/RemoteCommand.h"
#include "shell/WindowPlatform.h"
#include "store/SettingKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Set for the process that a --show or --toggle turns into the instance.
const char* const kStartShowing = "LUMARICK_START_SHOWING";

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Lumarick"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const lumarick::CommandLine line = lumarick::CommandLine::parse(arguments);
    using Action = lumarick::CommandLine::Action;

    lumarick::Application::ShowRequest showAfterStart;
    if (line.action == Action::Wrong) {
        std::fprintf(stderr, "lumarick: %s\nTry 'lumarick --help'.\n", line.error.toUtf8().constData());
        return line.exitStatus();
    }
    if (line.action == Action::Help || line.action == Action::Version)
        return lumarick::printHelpOrVersion(line);
    const bool startShowing = (line.action == Action::Show || line.action == Action::Toggle) &&
                              qEnvironmentVariableIsSet(kStartShowing);
    if (startShowing) {
        qunsetenv(kStartShowing);
        showAfterStart.wanted = true;
        showAfterStart.tab = line.tab;
    } else if (line.action != Action::Run) {
        // A request to the running instance: no windowing, so a key bound to it answers at once.
        int status = 0;
        {
            QCoreApplication client(argc, argv);
            nameApplication();
            status = lumarick::runRemoteCommand(line);
        }
        if (status >= 0)
            return status;
        // --show or --toggle while none runs: this process becomes the instance, then shows. Afresh,
        // since the bus connection of the client above cannot serve a second application object;
        // the same process, so that a launcher's startup id and whoever waits on it stay valid.
        qputenv(kStartShowing, "1");
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "lumarick: cannot start: %s\n", std::strerror(errno));
        return lumarick::kExitFailed;
    }

    lumarick::choosePreferredWindowPlatform();
    // The toolkit's own options reach it as before; ours were read above.
    int toolkitArgc = line.action == Action::Run ? argc : 1;
    QApplication app(toolkitArgc, argv);
    nameApplication();
    // Window lists and Wayland compositors find our name and icon through the desktop file's name.
    QApplication::setDesktopFileName(QString::fromLatin1(lumarick::store::kApplicationId));
    return lumarick::Application(app, showAfterStart).run();
}
