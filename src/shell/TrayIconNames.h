#pragma once

// The tray icon's and the tray menu's object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::trayMenu {

inline constexpr char kIcon[] = "TrayIcon";
inline constexpr char kMenu[] = "mnuBase";
inline constexpr char kShow[] = "mnuShow";
inline constexpr char kClearClipboard[] = "mnuClear";
inline constexpr char kSavePosition[] = "mnuSave";
inline constexpr char kCentreAndSave[] = "mnuCenter";
inline constexpr char kRepositionManually[] = "mnuWinPos";
inline constexpr char kAlwaysOnTop[] = "mnuOnTop";
inline constexpr char kSettings[] = "mnuSettings";
inline constexpr char kInfo[] = "mnuInfo";
inline constexpr char kStartHelp[] = "mnuStartHelp";
inline constexpr char kExit[] = "mnuEnd";
// The separators, from the top.
inline constexpr char kPlacementSeparator[] = "mnuTrennlinie3";
inline constexpr char kWindowSeparator[] = "mnuTrennlinie4";
inline constexpr char kInfoSeparator[] = "mnuTrennlinie";
inline constexpr char kExitSeparator[] = "mnuTrennlinie2";

} // namespace lumarick::names::trayMenu
