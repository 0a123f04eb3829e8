// Owned timers on the runtime's scheduler.
#include "platform/time/timer.h"

#include "platform/runtime.h"

namespace qv {

Timer::Timer(Millis interval, int repeatCount) : interval_(interval), repeatCount_(repeatCount) {}

Timer::~Timer() {
    *alive_ = false;
    stop();
}

void Timer::start() {
    if (id_ != 0) return;
    count_ = 0;
    std::weak_ptr<bool> alive = alive_;
    id_ = rt().scheduler().addTimer(interval_, repeatCount_ != 1, [this, alive] {
        if (auto a = alive.lock(); a && *a) tick();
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
        auto fn = handler_;  // the handler may replace itself
        fn();
    }
}

}  // namespace qv
