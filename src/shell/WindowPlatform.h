#pragma once

namespace lumarick {

// The windowing platform the program asks Qt for, before the application object exists.
// On a Wayland desktop with XWayland our windows run on XWayland: only there can they be placed
// where the user saved them and kept above others, as the position dialog, "Save Window&Position",
// "Ce&nter and Save" and "&Always on Top" need; the clipboard is still read and served on the
// Wayland connection itself, and the tray icon goes through the session bus either way.
// A platform the user chose (QT_QPA_PLATFORM) is always kept. Null: leave Qt's own choice.
const char* preferredWindowPlatform(bool waylandSession, bool x11Display, bool userChose);

// Applies preferredWindowPlatform() to this process's environment.
void choosePreferredWindowPlatform();

} // namespace lumarick
