#pragma once

// The Pad tab's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::pad {

inline constexpr char kInsertButton[] = "Command102";
inline constexpr char kClearButton[] = "Command104";
inline constexpr char kGetButton[] = "Command103";
inline constexpr char kAddButton[] = "Command101";
inline constexpr char kDeleteButton[] = "Command105";
inline constexpr char kTextBox[] = "Text101";
inline constexpr char kSeparator[] = "Line3";
inline constexpr char kLengthLabel[] = "Label8";
inline constexpr char kLengthLeftLine[] = "Line6";
inline constexpr char kLengthRightLine[] = "Line7";
inline constexpr char kList[] = "List1";

} // namespace lumarick::names::pad
