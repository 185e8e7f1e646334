#include "shell/Application.h"
#include "shell/WindowPlatform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    lumarick::choosePreferredWindowPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumarick"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("lumarick"));
    return lumarick::Application(app).run();
}
