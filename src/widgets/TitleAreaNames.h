#pragma once

// The title area's parts by their object names, which the tests, the accessibility tools and the e2e
// scripts find them by: the strings never change.
namespace lumarick::names::title {

inline constexpr char kArea[] = "TitleArea";
inline constexpr char kLeftLogo[] = "Image1";
inline constexpr char kRightLogo[] = "Image2";
inline constexpr char kProgramName[] = "Label1";
inline constexpr char kMakerName[] = "Label2";

} // namespace lumarick::names::title
