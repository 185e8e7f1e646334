#include "shell/Application.h"
#include "shell/WindowPlatform.h"
#include "store/SettingKeys.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    lumarick::choosePreferredWindowPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumarick"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    // Window lists and Wayland compositors find our name and icon through the desktop file's name.
    QApplication::setDesktopFileName(QString::fromLatin1(lumarick::store::kApplicationId));
    return lumarick::Application(app).run();
}
