#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTime>

namespace lumarick {

class Clipboard;
class Clock;
class Settings;

// The logic of the Timer tab: a countdown (Timer mode) or an alarm at a time of day (Watch mode)
// that fires the user's message once per arming, driven by the change of the clock's text.
//
// The three time values are kept as the texts of their boxes: the user may drop any text on a box,
// and what a box shows ("07" in Watch mode, "7" in Timer mode) is part of the behaviour. They are
// read and written by the rules of TimeBox.
class TimerWatch : public QObject {
    Q_OBJECT
public:
    enum class Mode { Timer, Watch };
    enum class Box { Hours, Minutes, Seconds };

    // How long after a second boundary the clock looks again: late enough that the new second has
    // surely begun, early enough that the label follows the second by far less than 125 ms.
    static constexpr int kLookAfterSecondMs = 20;

    TimerWatch(Settings& settings, Clock& clock, Clipboard& clipboard, QObject* parent = nullptr);

    // ---- the clock ----
    // The clock's step: reads the time of day into the clock text and runs clockTick when the text
    // changed. Returns the milliseconds until the next look, just after the next second begins.
    int readClock();
    const QString& clockText() const { return clockText_; }
    // The system's time format with seconds and without the time zone.
    static QString clockFormat(const QLocale& locale);

    // The once-per-second step: blinks an armed Watch, counts an armed Timer down, fires.
    void clockTick();
    // Disarms a running Timer or Watch; the time values stay.
    void stopTimerWatch();
    // Sets the Watch time to the next full quarter hour after the current minute.
    void setNextFullQuarter();

    // ---- the buttons ----
    void activateOrStop(); // arm or disarm
    void resetTime();      // back to the starting value, or the next full quarter
    void switchToTimer();
    void switchToWatch();

    // ---- the time boxes ----
    // The user changed a box's text (typing, a drop).
    void timeBoxEdited(Box box, const QString& text);
    // The box got the focus or was clicked: it is emptied and a running Timer or Watch stops.
    void timeBoxTouched(Box box);
    // The box lost the focus: its value is brought into range and written in the mode's way.
    void timeBoxLeft(Box box);

    // ---- the message ----
    // The message box's text changed: stored at once.
    void messageEdited(const QString& text);
    // The message as it was stored by the last run.
    void restoreMessage();
    void messageClicked(); // a click into the message box stops a running Timer or Watch
    void clearMessageAndStop();
    void clearMessage();
    void messageFromClipboard(); // stops, then takes the message from the clipboard
    void messageToClipboard();   // stops, then puts the message onto the clipboard

    // ---- state ----
    bool armed() const { return armed_; }
    Mode mode() const { return mode_; }
    QString modeText() const;
    const QString& timeBox(Box box) const;
    const QString& startingValue(Box box) const;
    const QString& message() const { return message_; }

    // ---- what the controls show ----
    QString activateCaption() const;
    QString activateToolTip() const;
    QString resetCaption() const;
    QString resetToolTip() const;
    bool resetEnabled() const { return resetEnabled_; }
    bool canSwitchToTimer() const { return mode_ == Mode::Watch; }
    bool canSwitchToWatch() const { return mode_ == Mode::Timer; }
    // The captions after the hours, minutes and seconds: units for a Timer, colons for a Watch.
    const QString& hoursUnit() const { return hoursUnit_; }
    const QString& minutesUnit() const { return minutesUnit_; }
    QString secondsUnit() const;
    // Timer mode: "h" and "m" left-aligned; Watch mode: the colons centred.
    bool unitLabelsCentred() const { return mode_ == Mode::Watch; }

Q_SIGNALS:
    // Something the controls show has changed.
    void changed();
    // A Timer ran out or a Watch reached its time: the message window is to show `text`.
    void fired(const QString& text);

private:
    void tick(const QTime& now);
    void tickTimer();
    void tickWatch(const QTime& now);
    void disarm();
    void setMessage(const QString& text);
    QString& field(Box box);
    void setBothColons();

    Settings& settings_;
    Clock& clock_;
    Clipboard& clipboard_;
    QLocale locale_;
    QString clockFormat_;
    QString clockText_;

    bool armed_ = false;
    Mode mode_ = Mode::Timer;
    QString hours_ = QStringLiteral("0");
    QString minutes_ = QStringLiteral("0");
    QString seconds_ = QStringLiteral("0");
    QString startHours_;
    QString startMinutes_;
    QString startSeconds_;
    bool resetEnabled_ = false;
    QString hoursUnit_ = QStringLiteral("h");
    QString minutesUnit_ = QStringLiteral("m");
    QString message_;
};

} // namespace lumarick
