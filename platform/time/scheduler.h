#pragma once
// The one event loop of the game: app clock, deferred calls, timers and frame ticks.
//
// One pass of the loop, in this order (entries added during a pass run on the next one):
//   1. input            (delivered by the window/driver before the pass)
//   2. deferred calls   (post(): HTTP answers, location fixes, anything "later")
//   3. timers           (every timer due at or before the pass time, each once, in due order)
//   4. frame            (when a display frame is due: tweens, timelines, frame scripts, deletions)
//   5. draw             (the Qt driver repaints after a frame)
// Objects handed to retain() are released at the end of each pass, so an object removed inside a
// handler is destroyed only after that handler has returned.
//
// The same scheduler runs on real time (QtDriver) and on virtual time (tests call advance()).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qv {

using Millis = std::int64_t;

class Scheduler {
public:
    using TimerId = std::uint64_t;
    static constexpr int kFrameRate = 30;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // App clock: milliseconds since the app (or the test) started.
    Millis now() const { return now_; }
    // Wall clock: milliseconds since 1 January 1970 UTC. On virtual time it is the base plus the
    // app clock; the real-time driver hands in the system clock, read anew at each call, so the
    // wall clock keeps up across sleep and clock corrections.
    Millis wallNow() const { return wallClock_ ? wallClock_() : wallBase_ + now_; }
    void setWallBase(Millis epochMsAtStart) { wallBase_ = epochMsAtStart; }
    void setWallClock(std::function<Millis()> clock) { wallClock_ = std::move(clock); }

    // Runs fn in the next pass (never inside the caller). Safe to call from any handler.
    void post(std::function<void()> fn);

    // Timers. The callback runs at each due time; a repeating timer is due again interval ms
    // after its previous due time. When the loop was held up past several due times the
    // timer runs once, late, and keeps its phase (no burst of catch-up ticks).
    TimerId addTimer(Millis interval, bool repeat, std::function<void()> fn);
    void cancelTimer(TimerId id);
    bool timerActive(TimerId id) const;

    // Frame ticks at kFrameRate per second. One handler (the display runtime).
    void setFrameHandler(std::function<void()> fn) { frameHandler_ = std::move(fn); }
    Millis nextFrameTime() const;

    // Keeps obj alive until the end of the current pass (deferred destruction).
    void retain(std::shared_ptr<void> obj);

    // Virtual time: runs every pass due up to now()+ms in order, the clock stepping to each.
    void advance(Millis ms);
    void runUntil(Millis t);
    // Holds the loop up: the clock jumps to t without running anything; the next pass then
    // delivers each overdue timer once and one frame.
    void jumpTo(Millis t);
    // Runs one pass at the present time (deferred calls and whatever is due now).
    void runPending();

    // Earliest time at which something is due (deferred calls make it now()).
    Millis nextDue() const;
    bool hasDeferred() const { return !deferred_.empty(); }

    // The Qt driver wants to hear when work was posted from outside a pass.
    void setWakeHook(std::function<void()> fn) { wakeHook_ = std::move(fn); }

private:
    struct TimerEntry {
        Millis interval;
        Millis due;
        bool repeat;
        std::function<void()> fn;
    };
    void pass(Millis t);
    void runDeferred();
    void runTimers(Millis t);
    void releaseRetained();

    Millis now_ = 0;
    Millis wallBase_ = 0;
    std::function<Millis()> wallClock_;
    std::int64_t frameIndex_ = 1;  // next frame due at frameIndex_ * 1000 / kFrameRate
    std::vector<std::function<void()>> deferred_;
    std::map<TimerId, TimerEntry> timers_;
    TimerId nextTimerId_ = 1;
    std::function<void()> frameHandler_;
    std::function<void()> wakeHook_;
    std::vector<std::shared_ptr<void>> retained_;
    bool inPass_ = false;
};

}  // namespace qv
