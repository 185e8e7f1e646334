// The Timer's hours, minutes and seconds boxes: any text reads as a bounded number, leaving or
// arming a box brings it into range and writes what it reads, and a running Timer loses exactly one
// second per tick.
#include "core/LeadingNumber.h"
#include "timer/TimeBox.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace LeadingNumber = lumarick::LeadingNumber;
namespace TimeBox = lumarick::TimeBox;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

qint64 clamped(qint64 value, qint64 max)
{
    return std::clamp<qint64>(value, 0, max);
}

void checkOneBox(const QString& text)
{
    const qint64 n = LeadingNumber::timeBoxNumber(text);
    check(n >= -LeadingNumber::kTimeBoxLimit && n <= LeadingNumber::kTimeBoxLimit);
    // Blanks before the number change nothing, and what is written reads back.
    check(LeadingNumber::timeBoxNumber(QStringLiteral(" \t ") + text) == n);
    check(LeadingNumber::timeBoxNumber(TimeBox::written(n, false)) == n);
    check(LeadingNumber::timeBoxNumber(TimeBox::written(n, true)) == n);

    for (const bool twoDigits : {false, true}) {
        const QString left = TimeBox::left(text, twoDigits);
        const qint64 value = clamped(n, 59);
        check(LeadingNumber::timeBoxNumber(left) == value);
        check(TimeBox::left(left, twoDigits) == left);
        if (value < 10)
            check(left == TimeBox::written(value, twoDigits) && left.size() == (twoDigits ? 2 : 1));
        else
            check(left == text || left == QStringLiteral("59"));
    }
    for (const qint64 max : {23, 59, 99}) {
        const QString armed = TimeBox::armed(text, max);
        check(LeadingNumber::timeBoxNumber(armed) == clamped(n, max));
        check(TimeBox::armed(armed, max) == armed);
        if (n >= 0 && n <= max)
            check(armed == text);
    }

    // Typed key by key, as the tab's key filter lets it in: at most two digits.
    QString typed;
    for (const QChar key : text)
        if (TimeBox::acceptsKey(typed, key))
            typed += key;
    check(typed.size() <= 2);
    for (const QChar c : typed)
        check(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    check(LeadingNumber::timeBoxNumber(typed) == (typed.isEmpty() ? 0 : typed.toInt()));
}

void checkCountDown(QString hours, QString minutes, QString seconds)
{
    // Any texts at all (a drop while it runs): no overflow, and the time still reads.
    QString h = hours, m = minutes, s = seconds;
    TimeBox::countDown(h, m, s);

    // Armed boxes: one tick takes one second off, and the values stay in range.
    hours = TimeBox::armed(hours, 99);
    minutes = TimeBox::armed(minutes, 59);
    seconds = TimeBox::armed(seconds, 59);
    auto total = [&] {
        return LeadingNumber::timeBoxNumber(hours) * 3600 + LeadingNumber::timeBoxNumber(minutes) * 60 +
               LeadingNumber::timeBoxNumber(seconds);
    };
    const qint64 before = total();
    const bool running = TimeBox::countDown(hours, minutes, seconds);
    check(running == (before > 0));
    if (!running)
        return;
    check(total() == before - 1);
    check(clamped(LeadingNumber::timeBoxNumber(hours), 99) == LeadingNumber::timeBoxNumber(hours));
    check(clamped(LeadingNumber::timeBoxNumber(minutes), 59) == LeadingNumber::timeBoxNumber(minutes));
    check(clamped(LeadingNumber::timeBoxNumber(seconds), 59) == LeadingNumber::timeBoxNumber(seconds));
}

} // namespace

// The input is the three boxes' texts, one a line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList boxes = input.split(QLatin1Char('\n'));
    while (boxes.size() < 3)
        boxes.append(QString());
    for (qsizetype i = 0; i < 3; ++i)
        checkOneBox(boxes.at(i));
    checkCountDown(boxes.at(0), boxes.at(1), boxes.at(2));
    return 0;
}
