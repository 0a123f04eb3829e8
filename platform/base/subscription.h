#pragma once
// A move-only handle on something that calls back (a listener, a subscription): it ends when
// the handle is reset, reassigned or destroyed, so an owner that holds it as a member stops
// listening when it goes, without an unsubscribe call of its own.
//
// Whoever hands one out makes the end safe to run after the source itself has gone (the
// source guards it with its own lifetime token).

#include <functional>
#include <utility>

namespace qv {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    // `end` runs once, when the handle ends.
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    // Ends the handle's own subscription, then takes over the other's.
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Ends it now; nothing when it has ended already or never began.
    void reset() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }
    bool active() const { return bool(end_); }

private:
    std::function<void()> end_;
};

}  // namespace qv
