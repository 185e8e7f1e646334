/*
 * Asks the candidates in order of preference and returns the first clipboard obtained, with its
 * kind and whether the focus notice applies.
 */
#include "platform/ClipboardChoice.h"

namespace lumarick {

ClipboardChoice chooseClipboard(const QString& platformName, const ClipboardCandidates& candidates)
{
    const bool inProcess =
        platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
    if (!inProcess) {
        if (candidates.wayland) {
            if (auto clipboard = candidates.wayland())
                return {std::move(clipboard), ClipboardKind::Wayland, false};
        }
        if (candidates.x11) {
            if (auto clipboard = candidates.x11())
                return {std::move(clipboard), ClipboardKind::X11, false};
        }
    }
    // The last resort is called without a check, so qt must be set: calling an empty std::function
    // throws.
    return {candidates.qt(), ClipboardKind::Qt, !inProcess};
}

} // namespace lumarick
