#pragma once
// A repeating or counted timer owned by the object that uses it; it dies with its owner.

#include <functional>

#include "platform/base/lifetime_token.h"
#include "platform/time/scheduler.h"

namespace qv {

class Timer {
public:
    // repeatCount 0 repeats until stopped; 1 makes a one-shot that stops after firing.
    explicit Timer(Millis interval, int repeatCount = 0);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The handler runs on each tick; it may stop, restart or destroy the timer's owner.
    void setHandler(std::function<void()> fn) { handler_ = std::move(fn); }
    // Starting a running timer changes nothing; the first tick comes interval ms after start.
    void start();
    // Idempotent; a pending tick never comes.
    void stop();
    bool running() const { return id_ != 0; }
    int currentCount() const { return count_; }
    Millis interval() const { return interval_; }

private:
    void tick();
    Millis interval_;
    int repeatCount_;
    int count_ = 0;
    Scheduler::TimerId id_ = 0;
    std::function<void()> handler_;
    LifetimeToken life_;
};

}  // namespace qv
