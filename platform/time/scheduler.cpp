// The game's event loop on real or virtual time.
#include "platform/time/scheduler.h"

#include <algorithm>
#include <limits>

namespace qv {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() {
    timers_.clear();
    deferred_.clear();
    retained_.clear();
}

void Scheduler::post(std::function<void()> fn) {
    deferred_.push_back(std::move(fn));
    if (!inPass_ && wakeHook_) wakeHook_();
}

Scheduler::TimerId Scheduler::addTimer(Millis interval, bool repeat, std::function<void()> fn) {
    const TimerId id = nextTimerId_++;
    interval = std::max<Millis>(interval, 1);
    timers_.emplace(id, TimerEntry{interval, now_ + interval, repeat, std::move(fn)});
    if (!inPass_ && wakeHook_) wakeHook_();
    return id;
}

void Scheduler::cancelTimer(TimerId id) { timers_.erase(id); }

bool Scheduler::timerActive(TimerId id) const { return timers_.count(id) != 0; }

Millis Scheduler::nextFrameTime() const { return frameIndex_ * 1000 / kFrameRate; }

void Scheduler::retain(std::shared_ptr<void> obj) {
    if (obj) retained_.push_back(std::move(obj));
}

Millis Scheduler::nextDue() const {
    if (!deferred_.empty()) return now_;
    Millis due = nextFrameTime();
    for (const auto& [id, t] : timers_) due = std::min(due, t.due);
    return std::max(due, now_);
}

void Scheduler::advance(Millis ms) { runUntil(now_ + std::max<Millis>(ms, 0)); }

void Scheduler::runUntil(Millis t) {
    // Deferred calls posted before the walk run at the present time first.
    if (!deferred_.empty()) pass(now_);
    while (true) {
        const Millis due = nextDue();
        if (due > t) break;
        pass(due);
    }
    if (t > now_) now_ = t;
}

void Scheduler::jumpTo(Millis t) {
    if (t > now_) now_ = t;
}

void Scheduler::runPending() { pass(now_); }

void Scheduler::pass(Millis t) {
    if (inPass_) return;  // a handler may not re-enter the loop
    inPass_ = true;
    if (t > now_) now_ = t;
    // Objects removed outside any pass (set-up code, tests) go before anything else runs.
    releaseRetained();
    runDeferred();
    runTimers(now_);
    if (nextFrameTime() <= now_) {
        // One frame, however late; the next one keeps the frame grid.
        frameIndex_ = now_ * kFrameRate / 1000 + 1;
        while (nextFrameTime() <= now_) ++frameIndex_;
        if (frameHandler_) frameHandler_();
    }
    releaseRetained();
    inPass_ = false;
}

void Scheduler::runDeferred() {
    std::vector<std::function<void()>> batch;
    batch.swap(deferred_);
    for (auto& fn : batch) {
        if (fn) fn();
    }
}

void Scheduler::runTimers(Millis t) {
    // Collect the due timers first: timers added or re-armed by a callback wait for the next pass.
    std::vector<std::pair<Millis, TimerId>> due;
    for (const auto& [id, e] : timers_) {
        if (e.due <= t) due.emplace_back(e.due, id);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.due != when) continue;  // cancelled or re-armed meanwhile
        std::function<void()> fn = it->second.fn;
        if (it->second.repeat) {
            const Millis iv = it->second.interval;
            const Millis missed = (t - when) / iv;
            it->second.due = when + (missed + 1) * iv;
        } else {
            timers_.erase(it);
        }
        if (fn) fn();
    }
}

void Scheduler::releaseRetained() {
    while (!retained_.empty()) {
        std::vector<std::shared_ptr<void>> batch;
        batch.swap(retained_);
        batch.clear();  // destructors may retain more; loop until quiet
    }
}

}  // namespace qv
