#pragma once

#include <QString>

namespace lumarick {

// The longest Clip- or Pad-List entry, in characters (Unicode code points).
inline constexpr int kMaxEntryLength = 16362;

// The number of characters of a text: code points, so a character outside the basic plane counts
// once.
int CharacterCount(const QString& text);

// Cuts the text to its first `maximum` characters, never inside a character. True when it was
// longer.
bool CutToCharacters(QString& text, int maximum = kMaxEntryLength);

// The text as the length lines show it: "L: " and its character count.
QString LengthCaption(int characters);

} // namespace lumarick
