// Fixes handed to the subscribers of a location source.
#include "platform/location/location_source.h"

#include <vector>

namespace qv {

Subscription LocationSource::subscribe(std::function<void(const LocationFix&)> fn) {
    const auto id = nextId_++;
    subscribers_[id] = std::move(fn);
    subscribersChanged();
    return Subscription([this, alive = subscribersLife_.guard(), id] {
        if (!alive.expired() && subscribers_.erase(id)) subscribersChanged();
    });
}

void LocationSource::deliver(const LocationFix& fix) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, fn] : subscribers_) ids.push_back(id);
    for (auto id : ids) {
        auto it = subscribers_.find(id);
        if (it == subscribers_.end()) continue;
        auto fn = it->second;  // the handler may end its own subscription
        fn(fix);
    }
}

}  // namespace qv
