#pragma once

#include "platform/Clipboard.h"

#include <QString>
#include <functional>
#include <memory>

namespace lumarick {

// Which clipboard the program listens to, decided once at start.
enum class ClipboardKind {
    Wayland, // the compositor's data-control interface: every copy, focus or not
    X11,     // the X server's selection events (also XWayland's display)
    Qt,      // QClipboard: on desktops that offer neither, copies are seen only while we have the focus
};

struct ClipboardChoice {
    std::unique_ptr<Clipboard> clipboard;
    ClipboardKind kind = ClipboardKind::Qt;
    // Whether the user should be told that copies are recorded only while our window has the focus.
    bool focusOnly = false;
};

// The ways to reach the clipboard, best first; each gives null when it cannot run here.
struct ClipboardCandidates {
    std::function<std::unique_ptr<Clipboard>()> wayland;
    std::function<std::unique_ptr<Clipboard>()> x11;
    std::function<std::unique_ptr<Clipboard>()> qt;
};

// The one rule: data-control on a Wayland compositor that offers it, else the X11 reader where an
// X server is reachable, else QClipboard. Platforms without a real desktop (offscreen, minimal)
// hold the clipboard in-process, so QClipboard is exact there and nothing needs saying.
ClipboardChoice chooseClipboard(const QString& platformName, const ClipboardCandidates& candidates);

} // namespace lumarick
