#pragma once

#include <QObject>

class QTimer;

namespace lumarick {

// An interval timer as the program's windows use one: enabled or not, and an interval whose
// change restarts the count. A manual timer never ticks by itself; whoever holds it (a test)
// delivers its ticks with fire(), so animations can be stepped without waiting.
class IntervalTimer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Running, Manual };

    explicit IntervalTimer(int intervalMs, Mode mode = Mode::Running, QObject* parent = nullptr);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    // Restarts the count of an enabled timer, also when the interval stays the same.
    void setInterval(int ms);

    // A manual timer ticks once when it is enabled; returns whether it ticked.
    bool fire();

Q_SIGNALS:
    void timeout();

private:
    QTimer* timer_ = nullptr; // none for a manual timer
    bool enabled_ = false;
    int interval_;
};

} // namespace lumarick
