#pragma once

#include <QString>
#include <cstddef>

namespace lumarick {

// The longest Clip- or Pad-List entry, in characters (Unicode code points).
inline constexpr int kMaxEntryLength = 16362;
// The stored bytes that can hold the first kMaxEntryLength characters of any text: UTF-8 takes at
// most 4 bytes per character, and reading turns every malformed byte into a character of its own.
// Reading a stored entry stops there, whatever another tool left in the store.
inline constexpr std::size_t kMaxEntryBytes = 4 * static_cast<std::size_t>(kMaxEntryLength);

// The number of characters of a text: code points, so a character outside the basic plane counts
// once.
int CharacterCount(const QString& text);

// Cuts the text to its first `maximum` characters, never inside a character. True when it was
// longer.
bool CutToCharacters(QString& text, int maximum = kMaxEntryLength);

// The text as the length lines show it: "L: " and its character count.
QString LengthCaption(int characters);

} // namespace lumarick
