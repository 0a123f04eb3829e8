#pragma once
// A weak handle for stored callbacks: an object owns a token, callbacks hold its guard().
//
// A callback checks its guard before it runs and does nothing once the token's owner is gone
// or has renewed the token. renew() outdates every guard handed out so far, which is how a new
// chain of steps takes over from an older one whose later steps must never come.

#include <memory>

namespace qv {

class LifetimeToken {
public:
    LifetimeToken() = default;
    // A copy would share the owner's life with another object: give out guard() instead.
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;

    // The weak handle a callback holds; expired once the token is destroyed, renewed or ended.
    std::weak_ptr<const void> guard() const { return life_; }
    // Outdates every guard handed out so far; guards taken afterwards live again.
    void renew() { life_ = std::make_shared<const char>(0); }
    // Outdates every guard for good. Destructors call it first when their own steps (stopping
    // a Qt source, closing connections) could still reach the owner's callbacks.
    void end() { life_.reset(); }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>(0);
};

}  // namespace qv
