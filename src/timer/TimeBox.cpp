#include "timer/TimeBox.h"

namespace lumarick::TimeBox {

qint64 numberOf(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (value < kNumberLimit)
            value = value * 10 + (text.at(i).unicode() - '0');
    }
    value = qMin(value, kNumberLimit);
    return negative ? -value : value;
}

QString written(qint64 value, bool twoDigits)
{
    const QString plain = QString::number(value);
    return twoDigits && value >= 0 && value < 10 ? QStringLiteral("0") + plain : plain;
}

QString left(const QString& text, bool twoDigits)
{
    const qint64 n = numberOf(text);
    if (n > 59)
        return QStringLiteral("59");
    if (n < 10)
        return written(qMax<qint64>(n, 0), twoDigits);
    return text;
}

QString armed(const QString& text, qint64 max)
{
    const qint64 n = numberOf(text);
    if (n < 0)
        return QStringLiteral("0");
    if (n > max)
        return QString::number(max);
    return text;
}

bool countDown(QString& hours, QString& minutes, QString& seconds)
{
    seconds = QString::number(numberOf(seconds) - 1);
    if (numberOf(seconds) < 0) {
        seconds = QStringLiteral("59");
        minutes = QString::number(numberOf(minutes) - 1);
    }
    if (numberOf(minutes) < 0) {
        minutes = QStringLiteral("59");
        hours = QString::number(numberOf(hours) - 1);
    }
    return numberOf(hours) >= 0;
}

bool acceptsKey(const QString& boxText, QChar key)
{
    return boxText.size() < 2 && key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

} // namespace lumarick::TimeBox
