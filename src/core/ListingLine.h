#pragma once

#include <QString>

namespace lumarick {

// How `lumarick --list` shows an entry: "N<TAB>text" on one line, so that a menu program (dmenu,
// wofi, fzf) shows one choice per entry and `cut -f1` gives back N. Line breaks and tabs in the text
// become visible marks ("↵", "⇥"), other control characters "·", and the characters that turn the
// writing direction are written out ("<U+202E>") so that no entry can reorder the terminal's line.
// The text is cut after kListingLength characters, "…" telling that it goes on.
QString listingLine(int entry, const QString& text);

inline constexpr int kListingLength = 100;

} // namespace lumarick
