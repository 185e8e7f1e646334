#pragma once

// The logo window's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::logoWindow {

inline constexpr char kWindow[] = "frmLogo";
inline constexpr char kPicture[] = "Image1";
inline constexpr char kEasterLabel[] = "Label2";
inline constexpr char kEggLabel[] = "Label3";
inline constexpr char kAnnouncementLabel[] = "Label1";

} // namespace lumarick::names::logoWindow
