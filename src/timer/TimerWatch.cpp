#include "timer/TimerWatch.h"

#include "core/EntryText.h"
#include "core/LeadingNumber.h"
#include "core/Settings.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "store/SettingKeys.h"
#include "timer/TimeBox.h"

#include <QDateTime>

namespace lumarick {

namespace {

const QString kColon = QStringLiteral(":");
const QString kTimerText = QStringLiteral("Timer");
const QString kWatchText = QStringLiteral("Watch");
const QString kTimerFiredText = QStringLiteral("The Timer has reached zero!");
const QString kWatchFiredText = QStringLiteral("The defined time has been reached!");

// A colon that blinks: ":" and empty take turns; any other caption stays.
void blink(QString& caption)
{
    if (caption == kColon)
        caption.clear();
    else if (caption.isEmpty())
        caption = kColon;
}

} // namespace

TimerWatch::TimerWatch(Settings& settings, Clock& clock, Clipboard& clipboard, QObject* parent)
    : QObject(parent), settings_(settings), clock_(clock), clipboard_(clipboard), locale_(QLocale::system()),
      clockFormat_(clockFormat(locale_))
{
}

// ---- texts ----

QString TimerWatch::clockFormat(const QLocale& locale)
{
    // The long format is the one with seconds; its time zone would only widen the label and change
    // its look twice a year, so it goes, together with the brackets or blanks it leaves behind.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    bool hasSeconds = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('t'))
            continue;
        else if (!quoted && c == QLatin1Char('s'))
            hasSeconds = true;
        kept += c;
    }
    if (!hasSeconds)
        return QStringLiteral("HH:mm:ss");
    kept.remove(QStringLiteral("()"));
    return kept.simplified();
}

// ---- the clock ----

int TimerWatch::readClock()
{
    const QTime now = clock_.now().time();
    const QString text = locale_.toString(now, clockFormat_);
    if (text != clockText_) {
        clockText_ = text;
        tick(now);
        Q_EMIT changed();
    }
    return 1000 - now.msec() + kLookAfterSecondMs;
}

void TimerWatch::clockTick()
{
    tick(clock_.now().time());
    Q_EMIT changed();
}

void TimerWatch::tick(const QTime& now)
{
    if (armed_ && mode_ == Mode::Watch) {
        blink(hoursUnit_);
        blink(minutesUnit_);
    }
    if (!armed_)
        return;
    if (mode_ == Mode::Timer)
        tickTimer();
    else
        tickWatch(now);
}

void TimerWatch::tickTimer()
{
    if (TimeBox::countDown(hours_, minutes_, seconds_))
        return;

    armed_ = false;
    hours_ = minutes_ = seconds_ = QStringLiteral("0");
    Q_EMIT fired(message_.isEmpty() ? kTimerFiredText : message_);
    // Ready for the next activation with the same time.
    hours_ = startHours_;
    minutes_ = startMinutes_;
    seconds_ = startSeconds_;
}

void TimerWatch::tickWatch(const QTime& now)
{
    // Only the exact second fires: one that no tick sees (a busy machine, the clock set forward)
    // is passed over until that time of day comes back.
    using LeadingNumber::timeBoxNumber;
    if (now.hour() != timeBoxNumber(hours_) || now.minute() != timeBoxNumber(minutes_) ||
        now.second() != timeBoxNumber(seconds_))
        return;
    armed_ = false;
    setBothColons();
    Q_EMIT fired(message_.isEmpty() ? kWatchFiredText : message_);
}

void TimerWatch::stopTimerWatch()
{
    if (!armed_)
        return;
    disarm();
    Q_EMIT changed();
}

void TimerWatch::disarm()
{
    armed_ = false;
    if (mode_ == Mode::Watch)
        setBothColons();
}

void TimerWatch::setBothColons()
{
    hoursUnit_ = kColon;
    minutesUnit_ = kColon;
}

void TimerWatch::setNextFullQuarter()
{
    const QTime now = clock_.now().time();
    int hour = now.hour();
    const int minute = now.minute();
    int quarter = 0;
    if (minute < 15) {
        quarter = 15;
    } else if (minute < 30) {
        quarter = 30;
    } else if (minute < 45) {
        quarter = 45;
    } else {
        hour = hour + 1 > 23 ? 0 : hour + 1;
    }
    hours_ = TimeBox::written(hour, false);
    minutes_ = TimeBox::written(quarter, true);
    seconds_ = TimeBox::written(0, true);
    setBothColons();
    Q_EMIT changed();
}

// ---- the buttons ----

void TimerWatch::activateOrStop()
{
    if (armed_) {
        disarm();
        resetEnabled_ = true;
        Q_EMIT changed();
        return;
    }
    armed_ = true;
    seconds_ = TimeBox::armed(seconds_, 59);
    minutes_ = TimeBox::armed(minutes_, 59);
    hours_ = TimeBox::armed(hours_, mode_ == Mode::Watch ? 23 : 99);
    // A Timer stopped and armed again counts on from where it stood, and that becomes its start.
    startHours_ = hours_;
    startMinutes_ = minutes_;
    startSeconds_ = seconds_;
    resetEnabled_ = true;
    Q_EMIT changed();
}

void TimerWatch::resetTime()
{
    stopTimerWatch();
    if (mode_ == Mode::Timer) {
        hours_ = startHours_;
        minutes_ = startMinutes_;
        seconds_ = startSeconds_;
        Q_EMIT changed();
        return;
    }
    armed_ = false;
    setNextFullQuarter();
}

void TimerWatch::switchToTimer()
{
    armed_ = false;
    mode_ = Mode::Timer;
    resetEnabled_ = false;
    hoursUnit_ = QStringLiteral("h");
    minutesUnit_ = QStringLiteral("m");
    hours_ = minutes_ = seconds_ = QStringLiteral("0");
    startHours_ = startMinutes_ = startSeconds_ = QStringLiteral("0");
    Q_EMIT changed();
}

void TimerWatch::switchToWatch()
{
    armed_ = false;
    mode_ = Mode::Watch;
    resetEnabled_ = true;
    // The starting values stay as they are.
    setNextFullQuarter();
}

// ---- the time boxes ----

QString& TimerWatch::field(Box box)
{
    switch (box) {
    case Box::Hours:
        return hours_;
    case Box::Minutes:
        return minutes_;
    case Box::Seconds:
        break;
    }
    return seconds_;
}

const QString& TimerWatch::timeBox(Box box) const
{
    return const_cast<TimerWatch*>(this)->field(box);
}

const QString& TimerWatch::startingValue(Box box) const
{
    switch (box) {
    case Box::Hours:
        return startHours_;
    case Box::Minutes:
        return startMinutes_;
    case Box::Seconds:
        break;
    }
    return startSeconds_;
}

void TimerWatch::timeBoxEdited(Box box, const QString& text)
{
    field(box) = text;
}

void TimerWatch::timeBoxTouched(Box box)
{
    field(box).clear();
    stopTimerWatch();
    Q_EMIT changed();
}

void TimerWatch::timeBoxLeft(Box box)
{
    // Hours are never padded: their bounds for a Watch are applied at activation.
    QString& text = field(box);
    text = TimeBox::left(text, mode_ == Mode::Watch && box != Box::Hours);
    Q_EMIT changed();
}

// ---- the message ----

void TimerWatch::setMessage(const QString& text)
{
    // The message box knows only one line break; a Windows one ("\r\n") would show as two.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines == message_)
        return;
    message_ = lines;
    // A failure to store is passed over: the message stays in the box for this run.
    settings_.writeSetting(store::keys::timerMessage, message_);
    Q_EMIT changed();
}

void TimerWatch::messageEdited(const QString& text)
{
    setMessage(text);
}

void TimerWatch::restoreMessage()
{
    setMessage(settings_.readSetting(store::keys::timerMessage));
}

void TimerWatch::messageClicked()
{
    stopTimerWatch();
}

void TimerWatch::clearMessageAndStop()
{
    setMessage(QString());
    stopTimerWatch();
}

void TimerWatch::clearMessage()
{
    setMessage(QString());
}

void TimerWatch::messageFromClipboard()
{
    stopTimerWatch();
    const ClipboardReading reading = clipboard_.read();
    if (reading.failed)
        return;
    // Cut as a list entry is: never inside a character.
    QString text = reading.text;
    cutToCharacters(text);
    setMessage(text);
}

void TimerWatch::messageToClipboard()
{
    stopTimerWatch();
    clipboard_.setText(message_);
}

// ---- what the controls show ----

QString TimerWatch::modeText() const
{
    return mode_ == Mode::Timer ? kTimerText : kWatchText;
}

QString TimerWatch::activateCaption() const
{
    return (armed_ ? QStringLiteral("Stop ") : QStringLiteral("Activate ")) + modeText();
}

QString TimerWatch::activateToolTip() const
{
    return (armed_ ? QStringLiteral("Deactivate the ") : QStringLiteral("Activate the ")) + modeText();
}

QString TimerWatch::resetCaption() const
{
    return mode_ == Mode::Timer ? QStringLiteral("Reset Timer to starting value")
                                : QStringLiteral("Set Watch to next full quarter");
}

QString TimerWatch::resetToolTip() const
{
    return mode_ == Mode::Timer ? QStringLiteral("Reset the Timer to the last starting value")
                                : QStringLiteral("Set the Watch to the next full quarter hour (from now on)");
}

QString TimerWatch::secondsUnit() const
{
    return mode_ == Mode::Timer ? QStringLiteral("s") : QString();
}

} // namespace lumarick
