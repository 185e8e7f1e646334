#pragma once

// The Timer tab's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::timer {

inline constexpr char kPage[] = "TimerPage";

inline constexpr char kClockFrame[] = "Frame1";
inline constexpr char kClockLabel[] = "Label5";

inline constexpr char kModeFrame[] = "Frame2";
inline constexpr char kWatchButton[] = "Command48";
inline constexpr char kTimerButton[] = "Command47";
inline constexpr char kHoursBox[] = "Text16";
inline constexpr char kHoursUnit[] = "Label3";
inline constexpr char kMinutesBox[] = "Text17";
inline constexpr char kMinutesUnit[] = "Label4";
inline constexpr char kSecondsBox[] = "Text14";
inline constexpr char kSecondsUnit[] = "Label6";
inline constexpr char kActivateButton[] = "Command45";
inline constexpr char kResetButton[] = "Command46";

inline constexpr char kMessageFrame[] = "Frame3";
inline constexpr char kMessageBox[] = "Text13";
inline constexpr char kFromClipboardButton[] = "Command42";
inline constexpr char kClearButton[] = "Command1";
inline constexpr char kToClipboardButton[] = "Command43";
// The hidden "Clear" that empties the message without stopping the timer.
inline constexpr char kClearOnlyButton[] = "Command44";

} // namespace lumarick::names::timer
