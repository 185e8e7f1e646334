#pragma once

#include <QByteArray>
#include <cstdint>

namespace lumarick {

// Asks the X11 window manager to activate a window of ours on behalf of the user who just pressed a
// key or chose a launcher entry. A window manager that prevents focus stealing compares the request's
// time with the user's last action; the toolkit would send the time of the last event it saw, which
// for a program that sat in the tray all day is hours old. So the request carries the launcher's
// time (from its startup id, "..._TIME<n>") or else the server's current time, and the window's
// _NET_WM_USER_TIME says the same. Uses a connection of its own; false when there is no X display.
bool activateX11Window(std::uint32_t window, const QByteArray& startupId);

// The time in a startup id ("name-pid_TIME123456"); 0 when it holds none.
std::uint32_t startupIdTime(const QByteArray& startupId);

} // namespace lumarick
