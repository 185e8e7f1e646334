#pragma once

// The information window's controls by their object names, which the tests, the accessibility tools
// and the e2e scripts find them by: the strings never change.
namespace lumarick::names::about {

inline constexpr char kWindow[] = "frmAbout";
inline constexpr char kSeparator[] = "Line1";
inline constexpr char kProgramIcon[] = "picIcon";
inline constexpr char kTitleLabel[] = "lblTitle";
inline constexpr char kVersionLabel[] = "lblVersion";
inline constexpr char kNoteLabel[] = "Label2";
inline constexpr char kOkButton[] = "Command1";
inline constexpr char kAddressLabel[] = "Label5";

} // namespace lumarick::names::about
