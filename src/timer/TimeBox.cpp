/*
 * Reads the time texts as numbers through timeBoxNumber and writes results back as text, keeping
 * no state between calls, so the caller holds the three texts and passes them in again for the
 * next step.
 */
#include "timer/TimeBox.h"

#include "core/LeadingNumber.h"

namespace lumarick::TimeBox {

using LeadingNumber::timeBoxNumber;

QString written(qint64 value, bool twoDigits)
{
    const QString plain = QString::number(value);
    return twoDigits && value >= 0 && value < 10 ? QStringLiteral("0") + plain : plain;
}

QString left(const QString& text, bool twoDigits)
{
    const qint64 n = timeBoxNumber(text);
    if (n > 59)
        return QStringLiteral("59");
    if (n < 10)
        return written(qMax<qint64>(n, 0), twoDigits);
    return text;
}

QString armed(const QString& text, qint64 max)
{
    const qint64 n = timeBoxNumber(text);
    if (n < 0)
        return QStringLiteral("0");
    if (n > max)
        return QString::number(max);
    return text;
}

bool countDown(QString& hours, QString& minutes, QString& seconds)
{
    // Borrowing runs upwards: 1, 0, 0 becomes 0, 59, 59. From 0, 0, 0 it reaches -1, 59, 59, and
    // the negative hours give the false result.
    seconds = QString::number(timeBoxNumber(seconds) - 1);
    if (timeBoxNumber(seconds) < 0) {
        seconds = QStringLiteral("59");
        minutes = QString::number(timeBoxNumber(minutes) - 1);
    }
    if (timeBoxNumber(minutes) < 0) {
        minutes = QStringLiteral("59");
        hours = QString::number(timeBoxNumber(hours) - 1);
    }
    return timeBoxNumber(hours) >= 0;
}

bool acceptsKey(const QString& boxText, QChar key)
{
    return boxText.size() < 2 && key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

} // namespace lumarick::TimeBox
