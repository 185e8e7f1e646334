#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

namespace lumarick {

// A one-shot wake-up on a clock's steady time: unaffected by the time of day being set.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;

    // Calls `due` once, `ms` milliseconds from now; starting again replaces a pending call.
    virtual void start(int ms, std::function<void()> due) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The time of day and the timers that wake the program, in one seam so that tests can set both.
class Clock {
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime now() const = 0;
    // A timer running on this clock; it never calls back after it has been destroyed.
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;
};

} // namespace lumarick
