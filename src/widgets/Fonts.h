#pragma once

#include <QFont>

namespace lumarick {

// The sans-serif face the windows' texts were laid out for, at a size in points; where it is missing,
// the system's own sans-serif face stands in.
QFont sansFont(double points);

// The same font at another size in points, bold or not.
QFont resizedFont(const QFont& base, double points, bool bold = false);

} // namespace lumarick
