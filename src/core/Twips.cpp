/*
 * Does the rounding arithmetic for window geometry; the other functions here all round through
 * RoundHalfEven.
 */
#include "core/Twips.h"

#include <cmath>

namespace lumarick {

double RoundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

double TwipsPerPixel(double logicalDpi)
{
    if (!(logicalDpi > 0))
        return 15.0;
    const double tpp = RoundHalfEven(kTwipsPerInch / logicalDpi);
    // From 2880 DPI upwards the quotient rounds to 0; the floor of 1 keeps the result usable as a
    // divisor.
    return tpp < 1 ? 1 : tpp;
}

int CentredPosition(double screenSize, double windowSize)
{
    // An odd difference loses its half toward zero: 299 gives 149, and -101, from a window larger
    // than the screen, gives -50.
    return static_cast<int>(std::trunc(RoundHalfEven(screenSize - windowSize) / 2));
}

void TwipsToPixels(double& x, double& y, double twipsPerPixelX, double twipsPerPixelY)
{
    const double dx = RoundHalfEven(twipsPerPixelX);
    const double dy = RoundHalfEven(twipsPerPixelY);
    x = RoundHalfEven(x / (dx > 0 ? dx : 1));
    y = RoundHalfEven(y / (dy > 0 ? dy : 1));
}

} // namespace lumarick
