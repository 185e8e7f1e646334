#pragma once

#include "store/Hive.h"

#include <QString>

namespace lumarick {

inline const QString kStoreUnusableTitle = QStringLiteral("Lumarick: Nothing can be kept");
// The tray icon's tooltip while nothing can be kept.
inline const QString kStoreUnusableToolTip =
    QStringLiteral("Lumarick\nNothing can be kept: the store can't be used");

// What the user is told when the store could not be opened at start: the reason, the file, and
// that nothing is kept until the file is moved away. Empty for a store that opens by itself
// later (held by another program for a moment) or that did not fail.
QString storeUnusableText(store::OpenFailure reason, const QString& file);

} // namespace lumarick
