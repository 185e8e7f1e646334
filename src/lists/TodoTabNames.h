#pragma once

// The ToDo tab's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::todo {

inline constexpr char kClearTextButton[] = "Command4";
inline constexpr char kAddButton[] = "Command2";
inline constexpr char kDeleteButton[] = "Command3";
inline constexpr char kRefreshButton[] = "Command5";
inline constexpr char kTaskBox[] = "Text1";
inline constexpr char kSeparator[] = "Line10";
inline constexpr char kLengthLabel[] = "Label12";
inline constexpr char kLengthLeftLine[] = "Line11";
inline constexpr char kLengthRightLine[] = "Line12";
inline constexpr char kList[] = "List3";

} // namespace lumarick::names::todo
