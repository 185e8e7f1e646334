/*
 * Measures and cuts UTF-16 text by code point. characterCount() and cutToCharacters() step alike,
 * a surrogate pair being one character and a lone surrogate also one, so their lengths agree.
 */
#include "core/EntryText.h"

namespace lumarick {

int characterCount(const QString& text)
{
    int count = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool cutToCharacters(QString& text, int maximum)
{
    // Cheap exits first: the watcher calls this for every clipboard text.
    if (text.size() <= maximum)
        return false;
    qsizetype i = 0;
    int count = 0;
    const qsizetype size = text.size();
    while (i < size && count < maximum) {
        if (text.at(i).isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
        ++count;
    }
    // More units than `maximum` need not mean more characters: three emoji are six units, yet fit
    // a maximum of 4.
    if (i >= size)
        return false;
    text.truncate(i);
    return true;
}

QString lengthCaption(int characters)
{
    return QStringLiteral("L: ") + QString::number(characters);
}

} // namespace lumarick
