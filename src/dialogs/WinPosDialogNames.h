#pragma once

// The window position dialog's controls by their object names, which the tests, the accessibility
// tools and the e2e scripts find them by: the strings never change.
namespace lumarick::names::winPos {

inline constexpr char kWindow[] = "frmWinPos";
inline constexpr char kOkButton[] = "Command1";
inline constexpr char kApplyButton[] = "Command4";
inline constexpr char kCancelButton[] = "Command2";
inline constexpr char kButtonsSeparator[] = "Line6";
inline constexpr char kTopSeparator[] = "Line1";
inline constexpr char kBottomSeparator[] = "Line2";

inline constexpr char kPositionFrame[] = "Frame3";
inline constexpr char kXCaption[] = "Label3";
inline constexpr char kXValue[] = "Label4";
inline constexpr char kXValueBox[] = "Shape1";
inline constexpr char kXBar[] = "HScroll1";
inline constexpr char kYCaption[] = "Label5";
inline constexpr char kYValue[] = "Label6";
inline constexpr char kYValueBox[] = "Shape2";
inline constexpr char kYBar[] = "HScroll2";
inline constexpr char kFineSteps[] = "Option3";
inline constexpr char kGrossSteps[] = "Option4";
inline constexpr char kCentreButton[] = "Command3";
inline constexpr char kAxesSeparator[] = "Line3";
inline constexpr char kStepsSeparator[] = "Line4";
inline constexpr char kCentreSeparator[] = "Line5";

} // namespace lumarick::names::winPos
