#pragma once

#include "widgets/SecondaryWindow.h"

#include <memory>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace lumarick {

class Clock;
class ClockTimer;

// The timer message window: the user's reminder and the time it fired. Its only button,
// "OK", stays hidden and disabled for the first three seconds, so that a user who is typing
// elsewhere and hits Return or Escape as it opens does not close it unseen.
class MessageWindow : public SecondaryWindow {
    Q_OBJECT
public:
    static constexpr int kLockMs = 3000;

    MessageWindow(Settings& settings, WindowOps& windows, Clock& clock, QWidget* parent = nullptr);
    ~MessageWindow() override;

    // Shows the text and the current hour and minute; "OK" appears after the lock. An open window
    // shows the new message and starts the lock again, keeping an "OK" that already shows.
    void showTimerMessage(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The lock's end: "OK" shows and can be pressed.
    void unlock();
    void onOkClicked();
    bool locked() const;

    Clock& clock_;
    std::unique_ptr<ClockTimer> lockTimer_;
    QLabel* timeLabel_ = nullptr;     // Label4
    QLabel* messageLabel_ = nullptr;  // Label3
    QPushButton* okButton_ = nullptr; // Command1
};

} // namespace lumarick
