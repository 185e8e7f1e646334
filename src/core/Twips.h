#pragma once

// Window geometry is kept in twips (1440 per inch); pixels only where a window call needs them.

namespace lumarick {

inline constexpr double kTwipsPerInch = 1440.0;

// Whole number nearest to v, ties to even.
double roundHalfEven(double v);

// Twips per pixel for a logical DPI (15 at 96 DPI), rounded to a whole number.
double twipsPerPixel(double logicalDpi);

// The centred position of a window on one axis: (screen − window) rounded, halved, truncated.
int centredPosition(double screenSize, double windowSize);

// x and y in twips become pixels; each divisor and each result rounded to a whole number.
void twipsToPixels(double& x, double& y, double twipsPerPixelX, double twipsPerPixelY);

} // namespace lumarick
