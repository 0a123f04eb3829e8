// Fixes handed to the subscribers of a location source.
#include "platform/location/location_source.h"

#include <vector>

namespace qv {

LocationSource::SubscriptionId LocationSource::subscribe(std::weak_ptr<const void> guard,
                                                         std::function<void(const LocationFix&)> fn) {
    const auto id = nextId_++;
    subscribers_[id] = Sub{std::move(guard), std::move(fn)};
    subscribersChanged();
    return id;
}

void LocationSource::unsubscribe(SubscriptionId id) {
    if (subscribers_.erase(id)) subscribersChanged();
}

void LocationSource::deliver(const LocationFix& fix) {
    std::vector<SubscriptionId> ids;
    for (const auto& [id, s] : subscribers_) ids.push_back(id);
    for (auto id : ids) {
        auto it = subscribers_.find(id);
        if (it == subscribers_.end()) continue;
        if (it->second.guard.expired()) {
            subscribers_.erase(it);
            continue;
        }
        auto fn = it->second.fn;
        fn(fix);
    }
}

}  // namespace qv
