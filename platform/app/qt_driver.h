#pragma once
// The scheduler on real time, paced by Qt's event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace qv {

class Scheduler;

// Drives the scheduler from Qt's event loop on real time: wakes when the next timer or frame is
// due (or work was posted), delivers what is overdue once, and tells the window after each
// frame (it repaints only when the stage changed).
class QtDriver : public QObject {
public:
    explicit QtDriver(Scheduler& s);
    void setRepaint(std::function<void()> fn) { repaint_ = std::move(fn); }

private:
    void wake();
    void schedule();
    Scheduler& scheduler_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::function<void()> repaint_;
    std::int64_t lastFrame_ = -1;
};

}  // namespace qv
