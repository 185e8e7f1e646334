#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lumarick::test {

// A clock that stands still until the test moves it. advance() moves the steady time and the time of
// day together and runs every timer that falls due on the way, in the order of their due times;
// setTime() sets the time of day alone, as a user or a time server would, and leaves the timers be.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 6, 12), QTime(11, 46, 20)))
        : state_(std::make_shared<State>())
    {
        state_->base = start;
    }

    QDateTime now() const override { return state_->base.addMSecs(state_->steady - state_->baseSteady); }

    std::unique_ptr<ClockTimer> createTimer() override { return std::make_unique<Timer>(state_); }

    void setTime(const QDateTime& time)
    {
        state_->base = time;
        state_->baseSteady = state_->steady;
    }
    void setTime(const QTime& time) { setTime(QDateTime(now().date(), time)); }

    void advance(qint64 ms)
    {
        const qint64 target = state_->steady + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : state_->timers)
                if (t->active && t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            state_->steady = std::max(state_->steady, next->due);
            next->active = false;
            ++state_->wakeUps;
            const std::function<void()> call = next->call;
            call();
        }
        state_->steady = target;
    }

    // Runs the timers until the time of day reaches `time` (today or, when earlier, tomorrow).
    void advanceTo(const QTime& time)
    {
        qint64 ms = now().time().msecsTo(time);
        if (ms <= 0)
            ms += 24 * 3600 * 1000;
        advance(ms);
    }

    // How many timer calls have run; a measure of how often the program would wake up.
    int wakeUps() const { return state_->wakeUps; }
    int activeTimers() const
    {
        return static_cast<int>(std::count_if(state_->timers.begin(), state_->timers.end(),
                                              [](const Timer* t) { return t->active; }));
    }

private:
    struct Timer;
    struct State {
        QDateTime base;
        qint64 baseSteady = 0;
        qint64 steady = 0;
        int wakeUps = 0;
        std::vector<Timer*> timers;
    };

    struct Timer : ClockTimer {
        explicit Timer(std::shared_ptr<State> s) : state(std::move(s)) { state->timers.push_back(this); }
        ~Timer() override { std::erase(state->timers, this); }

        void start(int ms, std::function<void()> due_) override
        {
            call = std::move(due_);
            due = state->steady + std::max(ms, 0);
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        std::shared_ptr<State> state;
        std::function<void()> call;
        qint64 due = 0;
        bool active = false;
    };

    std::shared_ptr<State> state_;
};

} // namespace lumarick::test
