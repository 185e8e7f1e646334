#pragma once

// The Clip tab's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::clip {

inline constexpr char kEntryBox[] = "Text0";
inline constexpr char kClearBoardButton[] = "Command000";
inline constexpr char kAddToPadButton[] = "Command001";
inline constexpr char kDeleteButton[] = "Command003";
inline constexpr char kSeparator[] = "Line2";
inline constexpr char kLengthLabel[] = "Label7";
inline constexpr char kLengthLeftLine[] = "Line4";
inline constexpr char kLengthRightLine[] = "Line5";
inline constexpr char kList[] = "List2";

} // namespace lumarick::names::clip
