#pragma once

// The Timer's message window's controls by their object names, which the tests, the accessibility
// tools and the e2e scripts find them by: the strings never change.
namespace lumarick::names::messageWindow {

inline constexpr char kWindow[] = "frmMessage";
inline constexpr char kFrame[] = "Shape1";
inline constexpr char kTimeLabel[] = "Label4";
inline constexpr char kLine[] = "Line1";
inline constexpr char kMessageLabel[] = "Label3";
inline constexpr char kOkButton[] = "Command1";

} // namespace lumarick::names::messageWindow
