#pragma once

// The main window's own controls by their object names, which the tests, the accessibility tools and
// the e2e scripts find them by: the strings never change.
namespace lumarick::names::mainWindow {

inline constexpr char kWindow[] = "frmTray";
inline constexpr char kTabs[] = "SSTab1";
inline constexpr char kMinimizeButton[] = "Command6";

} // namespace lumarick::names::mainWindow
