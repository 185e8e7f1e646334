#include "platform/SystemClock.h"

#include <QTimer>

namespace lumarick {

namespace {

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer()
    {
        // Precise: a coarse timer may come up to 5 % early, which would mean a second wake-up just
        // before each second boundary for a clock that wants to wake just after it.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback may start the timer again, which replaces due_: call a copy.
            const std::function<void()> due = due_;
            if (due)
                due();
        });
    }

    void start(int ms, std::function<void()> due) override
    {
        due_ = std::move(due);
        timer_.start(ms < 0 ? 0 : ms);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> due_;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer()
{
    return std::make_unique<QtClockTimer>();
}

} // namespace lumarick
