#pragma once
// The GPS source the run uses: flags read at start-up, a requested update interval and fixes
// delivered to any number of subscribers, always on the event loop, never inside subscribe().

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/base/lifetime_token.h"
#include "platform/base/subscription.h"

namespace qv {

struct LocationFix {
    double latitude = std::nan("");
    double longitude = std::nan("");
    double horizontalAccuracy = std::nan("");  // metres
    double speed = std::nan("");               // metres per second
    double timestamp = std::nan("");           // milliseconds since 1970
};

class LocationSource {
public:
    virtual ~LocationSource() = default;
    virtual bool muted() const = 0;  // location access switched off
    virtual void setRequestedUpdateInterval(int ms) = 0;
    virtual int requestedUpdateInterval() const = 0;  // 0 while never set
    // A source that plays back a recording starts it over from its beginning; a live source
    // has nothing to start over and ignores this.
    virtual void restartRecording() {}
    // The handler runs for every fix while the returned handle lives; a handle may end during
    // a delivery (its own handler's or another's), and an ended handler hears nothing more.
    Subscription subscribe(std::function<void(const LocationFix&)> fn);
    std::size_t subscriberCount() const { return subscribers_.size(); }

protected:
    // Backends call this from the event loop with each fix.
    void deliver(const LocationFix& fix);
    virtual void subscribersChanged() {}

private:
    using Fn = std::function<void(const LocationFix&)>;
    std::map<std::uint64_t, Fn> subscribers_;
    std::uint64_t nextId_ = 1;
    LifetimeToken subscribersLife_;  // after subscribers_: gone first, so a late handle end finds nothing
};

// Makes the location source at start-up; reports whether the platform supports location at all.
class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual bool supported() const = 0;
    virtual std::shared_ptr<LocationSource> create() = 0;
};

}  // namespace qv
