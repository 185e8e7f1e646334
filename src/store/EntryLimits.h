#pragma once

#include <cstddef>

namespace lumarick::store {

// The longest Clip- or Pad-List entry, in characters (Unicode code points). Every text the program
// keeps from outside is cut to it: a clipboard text, a drop, a timer message taken from the
// clipboard. It lives here, at the lowest layer, so that the store and the clipboard readers
// derive their byte limits from the same figure as the text rules.
inline constexpr int kMaxEntryLength = 16362;

// The bytes that can hold the first kMaxEntryLength characters of any text: UTF-8 takes at most 4
// bytes per character, and reading turns every malformed byte into a character of its own.
inline constexpr std::size_t kMaxEntryBytes = 4 * static_cast<std::size_t>(kMaxEntryLength);

} // namespace lumarick::store
