#pragma once

#include <QString>

namespace lumarick {

class Prompt;
class Settings;

inline const QString kFocusOnlyClipboardTitle = QStringLiteral("Lumarick: Clipboard on this desktop");
inline const QString kFocusOnlyClipboardText = QStringLiteral(
    "This desktop does not let Lumarick watch the clipboard in the background. Copies are recorded in the "
    "Clip-List only while a Lumarick window has the focus.");

// Says once per user, remembered in the store, that copies are recorded only while one of our
// windows has the focus (desktops whose clipboard can be read only through QClipboard). False
// when it had been said before.
bool tellFocusOnlyClipboard(Settings& settings, Prompt& prompt);

} // namespace lumarick
