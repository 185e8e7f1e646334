/*
 * Builds a sans-serif font from a point size, or a resized copy of a given font.
 */
#include "widgets/Fonts.h"

namespace lumarick {

QFont sansFont(double points)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}

QFont resizedFont(const QFont& base, double points, bool bold)
{
    QFont font = base;
    // Qt ignores sizes of 0 or less.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace lumarick
