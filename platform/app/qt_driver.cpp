// Real-time pacing of the scheduler from the Qt event loop.
#include "platform/app/qt_driver.h"

#include <QDateTime>
#include <algorithm>

#include "platform/time/scheduler.h"

namespace qv {

QtDriver::QtDriver(Scheduler& s) : scheduler_(s) {
    clock_.start();
    scheduler_.setWallClock([] { return Millis(QDateTime::currentMSecsSinceEpoch()); });
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { wake(); });
    scheduler_.setWakeHook([this] {
        // Posted from outside a pass (an HTTP answer, a fix): run soon, on the event loop.
        if (!timer_.isActive() || timer_.remainingTime() > 0) timer_.start(0);
    });
    schedule();
}

void QtDriver::wake() {
    const std::int64_t t = clock_.elapsed();
    // Everything overdue runs once at the present time; nothing bursts after a stall.
    scheduler_.jumpTo(t);
    scheduler_.runUntil(t);
    const std::int64_t frame = scheduler_.nextFrameTime();
    if (frame != lastFrame_ && repaint_) {
        lastFrame_ = frame;
        repaint_();
    }
    schedule();
}

void QtDriver::schedule() {
    const std::int64_t wait = std::max<std::int64_t>(0, scheduler_.nextDue() - clock_.elapsed());
    timer_.start(int(std::min<std::int64_t>(wait, 1000)));
}

}  // namespace qv
