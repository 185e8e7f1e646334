/*
 * Words the notice that tells the user why placing the window or keeping it on top does nothing
 * here.
 */
#pragma once

#include <QString>

namespace lumarick {

inline const QString kWaylandWindowsTitle = QStringLiteral("Lumarick: Windows on this desktop");
// The pieces join without a separator, so each but the last ends in a space.
inline const QString kWaylandWindowsText = QStringLiteral(
    "On this desktop the desktop itself places and stacks the windows: Lumarick can neither move its window "
    "nor keep it above other windows. \"Save Window Position\", \"Center and Save\", \"Always on Top\" and "
    "the window position dialog have no effect here; what you set with them is kept for desktops that "
    "allow it.");

} // namespace lumarick
