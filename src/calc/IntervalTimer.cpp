/*
 * Keeps an on/off state and an interval in front of an optional QTimer, whose ticks it passes on
 * as timeout(); without a QTimer, fire() emits them while enabled.
 */
#include "calc/IntervalTimer.h"

#include <QTimer>

namespace lumarick {

IntervalTimer::IntervalTimer(int intervalMs, Mode mode, QObject* parent)
    : QObject(parent), interval_(intervalMs)
{
    if (mode == Mode::Running) {
        timer_ = new QTimer(this);
        timer_->setInterval(intervalMs);
        connect(timer_, &QTimer::timeout, this, &IntervalTimer::timeout);
    }
}

void IntervalTimer::setEnabled(bool enabled)
{
    // Enabling an already enabled timer stops here, so its running count is not restarted.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!timer_)
        return;
    if (enabled)
        timer_->start(interval_);
    else
        timer_->stop();
}

void IntervalTimer::setInterval(int ms)
{
    interval_ = ms;
    if (timer_ && enabled_)
        timer_->start(ms);
    else if (timer_)
        timer_->setInterval(ms);
}

bool IntervalTimer::fire()
{
    if (timer_ || !enabled_)
        return false;
    Q_EMIT timeout();
    return true;
}

} // namespace lumarick
