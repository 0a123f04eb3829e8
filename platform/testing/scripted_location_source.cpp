// Fixes fed by a test.
#include "platform/testing/scripted_location_source.h"

#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

// Feeds fixes from a test to the game: the provider makes a source, and push() posts each fix for
// delivery in a scheduler pass.
void ScriptedLocationSource::push(const LocationFix& fix) {
    rt().scheduler().post([this, fix, alive = life_.guard()] {
        // The source may be gone by then, so the guard is checked before deliver().
        if (!alive.expired()) deliver(fix);
    });
}

std::shared_ptr<LocationSource> ScriptedLocationProvider::create() {
    source_ = std::make_shared<ScriptedLocationSource>();
    // Copied once; a later setMuted() on the provider does not reach this source.
    source_->setMuted(muted_);
    return source_;
}

LocationFix makeFix(double lat, double lon, double accuracy, double speed, double timestamp) {
    LocationFix f;
    f.latitude = lat;
    f.longitude = lon;
    f.horizontalAccuracy = accuracy;
    f.speed = speed;
    f.timestamp = timestamp;
    return f;
}

}  // namespace qv
