#pragma once

#include "platform/Clock.h"

namespace lumarick {

// The system's time of day, with timers on the event loop of the calling thread.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<ClockTimer> createTimer() override;
};

} // namespace lumarick
