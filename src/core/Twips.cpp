#include "core/Twips.h"

#include <cmath>

namespace lumarick {

double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

double twipsPerPixel(double logicalDpi)
{
    if (!(logicalDpi > 0))
        return 15.0;
    const double tpp = roundHalfEven(kTwipsPerInch / logicalDpi);
    return tpp < 1 ? 1 : tpp;
}

int centredPosition(double screenSize, double windowSize)
{
    return static_cast<int>(std::trunc(roundHalfEven(screenSize - windowSize) / 2));
}

void twipsToPixels(double& x, double& y, double twipsPerPixelX, double twipsPerPixelY)
{
    const double dx = roundHalfEven(twipsPerPixelX);
    const double dy = roundHalfEven(twipsPerPixelY);
    x = roundHalfEven(x / (dx > 0 ? dx : 1));
    y = roundHalfEven(y / (dy > 0 ? dy : 1));
}

} // namespace lumarick
