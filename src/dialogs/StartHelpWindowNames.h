#pragma once

// The start-help window's controls by their object names, which the tests, the accessibility tools
// and the e2e scripts find them by: the strings never change. Its text labels are named in the table
// of the texts they show.
namespace lumarick::names::startHelp {

inline constexpr char kWindow[] = "frmStartHelp";
inline constexpr char kPages[] = "SSTab1";
inline constexpr char kShowAtStartBox[] = "Check1";
inline constexpr char kOkButton[] = "Command1";

} // namespace lumarick::names::startHelp
