#pragma once

#include "timer/TimerWatch.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QToolButton;

namespace lumarick {

class Clipboard;
class Clock;
class ClockTimer;
class MessageWindow;
class Settings;
class WindowOps;

// The Timer tab: a clock with seconds, a countdown or an alarm at a time of day, and the message it
// shows when it fires. The controls forward their events to TimerWatch and show what it holds.
class TimerTab : public QWidget {
    Q_OBJECT
public:
    TimerTab(Settings& settings, WindowOps& windows, Clipboard& clipboard, Clock& clock,
             QWidget* parent = nullptr);
    ~TimerTab() override;

    // Start-up: the message of the last run goes back into the message box.
    void restoreMessage();
    // Opens the message window with the text, or shows the text in the one already open.
    void showTimerMessage(const QString& text);

    TimerWatch& watch() { return *watch_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPage();
    QWidget* buildClockFrame();
    QWidget* buildModeFrame();
    QWidget* buildMessageFrame();
    // The clock's tick: shows the time and wakes again just after the next second begins, so the label
    // follows the second within a few milliseconds at one wake-up a second.
    void tickClock();
    void wakeClock();
    void render();
    bool timeBoxEvent(QLineEdit* box, TimerWatch::Box which, QEvent* event);

    Settings& settings_;
    WindowOps& windows_;
    Clock& clock_;
    TimerWatch* watch_ = nullptr;
    std::unique_ptr<ClockTimer> clockTimer_;
    bool clockAsleep_ = false;
    QPointer<MessageWindow> messageWindow_;

    QGroupBox* clockFrame_ = nullptr;
    QLabel* clockLabel_ = nullptr; // Label5
    QGroupBox* modeFrame_ = nullptr;
    QToolButton* watchButton_ = nullptr; // Command48
    QLineEdit* hoursBox_ = nullptr;      // Text16
    QLabel* hoursUnit_ = nullptr;
    QLineEdit* minutesBox_ = nullptr; // Text17
    QLabel* minutesUnit_ = nullptr;
    QLineEdit* secondsBox_ = nullptr; // Text14
    QLabel* secondsUnit_ = nullptr;
    QToolButton* timerButton_ = nullptr;    // Command47
    QPushButton* activateButton_ = nullptr; // Command45
    QPushButton* resetButton_ = nullptr;    // Command46
    QGroupBox* messageFrame_ = nullptr;
    QPlainTextEdit* messageBox_ = nullptr;       // Text13
    QPushButton* fromClipboardButton_ = nullptr; // Command42
    QPushButton* clearOnlyButton_ = nullptr;     // Command44
    QPushButton* clearButton_ = nullptr;         // Command1
    QPushButton* toClipboardButton_ = nullptr;   // Command43
    QString shownMessage_;                       // the message box's text as last seen
};

} // namespace lumarick
