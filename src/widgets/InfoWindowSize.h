#pragma once

namespace lumarick {

// The information window's size. The logo window opens over it and must cover it exactly, so both
// take it from here.
inline constexpr double kInfoWindowWidthTwips = 5736;
inline constexpr double kInfoWindowHeightTwips = 4224;

} // namespace lumarick
