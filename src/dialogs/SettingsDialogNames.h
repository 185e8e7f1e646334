#pragma once

// The settings dialog's controls by their object names, which the tests, the accessibility tools and
// the e2e scripts find them by: the strings never change.
namespace lumarick::names::settings {

inline constexpr char kWindow[] = "frmSettings";
inline constexpr char kOkButton[] = "Command1";
inline constexpr char kDefaultButton[] = "Command4";
inline constexpr char kCancelButton[] = "Command2";

inline constexpr char kDoubleClickFrame[] = "Frame1";
inline constexpr char kExchangeOnDoubleClick[] = "Option1";
inline constexpr char kSlideOnDoubleClick[] = "Option2";

inline constexpr char kOtherSettingsFrame[] = "Frame3";
inline constexpr char kRunAtStartupBox[] = "Check5";
inline constexpr char kPadEntryToTopBox[] = "Check3";
inline constexpr char kMinimizeOnNewClipBox[] = "Check2";
inline constexpr char kRefreshToDoOnExitBox[] = "Check4";
inline constexpr char kAlwaysWarnLargeBox[] = "Check1";

inline constexpr char kListSizesFrame[] = "Frame2";
inline constexpr char kClipListSizeLabel[] = "Label7";
inline constexpr char kClipListSizeBox[] = "Text1";
inline constexpr char kPadListSizeLabel[] = "Label4";
inline constexpr char kPadListSizeBox[] = "Text2";
inline constexpr char kToDoListSizeLabel[] = "Label3";
inline constexpr char kToDoListSizeBox[] = "Text3";

} // namespace lumarick::names::settings
