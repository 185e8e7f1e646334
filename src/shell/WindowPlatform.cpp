/*
 * Derives a platform choice from three environment variables and stores it in the one QApplication
 * reads when constructed.
 */
#include "shell/WindowPlatform.h"

#include <QByteArray>
#include <QtGlobal>

namespace lumarick {

const char* preferredWindowPlatform(bool waylandSession, bool x11Display, bool userChose)
{
    // Without an X display, xcb could not connect and startup would fail.
    if (userChose || !waylandSession || !x11Display)
        return nullptr;
    return "xcb";
}

void choosePreferredWindowPlatform()
{
    // Empty display variables count as absent, but an empty QT_QPA_PLATFORM still counts as
    // chosen.
    const char* platform = preferredWindowPlatform(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
                                                   !qEnvironmentVariableIsEmpty("DISPLAY"),
                                                   qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    if (platform)
        qputenv("QT_QPA_PLATFORM", QByteArray(platform));
}

} // namespace lumarick
