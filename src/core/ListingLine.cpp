/*
 * Builds one terminal line from an entry by walking its code points and replacing those that would
 * break, shift or reorder the line. The two helpers classify characters; the order of the tests in
 * listingLine() decides which mark wins.
 */
#include "core/ListingLine.h"

#include <QList>

namespace lumarick {

namespace {

bool turnsWritingDirection(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool breaksLine(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

QString listingLine(int entry, const QString& text)
{
    QString line = QString::number(entry) + QLatin1Char('\t');
    const QList<uint> characters = text.toUcs4();
    int shown = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // Tested before taking another character, so a text of exactly 100 gets no "…". A replaced
        // character counts once, however long its mark.
        if (shown == kListingLength) {
            line += QChar(0x2026);
            break;
        }
        const char32_t c = characters[i];
        ++shown;
        if (breaksLine(c)) {
            // A Windows line end is one break, shown once.
            if (c == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n')
                ++i;
            line += QChar(0x21B5);
        } else if (c == U'\t') {
            line += QChar(0x21E5);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            // Has to follow the line break and tab tests, whose characters mostly lie in these
            // ranges too and would otherwise become "·".
            line += QChar(0x00B7);
        } else if (turnsWritingDirection(c)) {
            line += QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper());
        } else {
            line += QString::fromUcs4(&c, 1);
        }
    }
    return line;
}

} // namespace lumarick
