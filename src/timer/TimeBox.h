#pragma once

#include <QChar>
#include <QString>

namespace lumarick {

// The texts of the Timer tab's hours, minutes and seconds boxes. The user may drop any text on a
// box, so a box holds text, not a number: these read it and write it back in the box's way.
namespace TimeBox {

// A value as a box writes it; `twoDigits` (the Watch's minutes and seconds) pads 0 to 9 with a
// leading zero: "07".
QString written(qint64 value, bool twoDigits);

// A box's text once the user leaves it: its number held to 0..59 and, below 10, written anew;
// from 10 to 59 the text stays as it was.
QString left(const QString& text, bool twoDigits);

// A box's text when the Timer or Watch is armed: its number held to 0..max; a text whose number
// lies in range stays as it was.
QString armed(const QString& text, qint64 max);

// One second off a running Timer. False when it stood at zero: it has run out, and the texts are
// then of no use.
bool countDown(QString& hours, QString& minutes, QString& seconds);

// Whether a typed character may enter a box that holds `boxText` (Backspace always may).
bool acceptsKey(const QString& boxText, QChar key);

} // namespace TimeBox

} // namespace lumarick
