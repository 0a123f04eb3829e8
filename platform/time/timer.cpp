// Owned timers on the runtime's scheduler.
#include "platform/time/timer.h"

#include "platform/runtime.h"

namespace qv {

Timer::Timer(Millis interval, int repeatCount) : interval_(interval), repeatCount_(repeatCount) {}

Timer::~Timer() {
    life_.end();
    stop();
}

void Timer::start() {
    if (id_ != 0) return;
    count_ = 0;
    id_ = rt().scheduler().addTimer(interval_, repeatCount_ != 1, [this, alive = life_.guard()] {
        if (!alive.expired()) tick();
    });
}

void Timer::stop() {
    if (id_ == 0) return;
    if (Runtime::installed()) rt().scheduler().cancelTimer(id_);
    id_ = 0;
}

void Timer::tick() {
    ++count_;
    if (repeatCount_ > 0 && count_ >= repeatCount_) stop();
    if (handler_) {
        auto fn = handler_;  // the handler may replace itself or destroy the timer's owner
        fn();
    }
}

}  // namespace qv
