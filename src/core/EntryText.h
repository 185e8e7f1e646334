#pragma once

#include "store/EntryLimits.h"

#include <QString>

namespace lumarick {

// The longest entry in characters, and the stored bytes that hold it: reading a stored entry stops
// there, whatever another tool left in the store.
using store::kMaxEntryBytes;
using store::kMaxEntryLength;

// The number of characters of a text: code points, so a character outside the basic plane counts
// once.
int characterCount(const QString& text);

// Cuts the text to its first `maximum` characters, never inside a character. True when it was
// longer.
bool cutToCharacters(QString& text, int maximum = kMaxEntryLength);

// The text as the length lines show it: "L: " and its character count.
QString lengthCaption(int characters);

} // namespace lumarick
