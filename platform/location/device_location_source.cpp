// The device's position source through Qt Positioning.
#include "platform/location/device_location_source.h"

#include <QGeoPositionInfoSource>

#include "platform/location/fix_from_position_info.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {
// Turns Qt's position updates into plain fixes for the game's subscribers. Each update is
// converted in the signal handler and posted to the scheduler, and the posted task calls
// deliver(). Qt is kept running only while someone is subscribed. Refused access or a closed
// service, at construction or later, sets a muted flag that nothing here clears again.
bool accessLost(QGeoPositionInfoSource::Error e) {
    return e == QGeoPositionInfoSource::AccessError || e == QGeoPositionInfoSource::ClosedError;
}
}  // namespace

DeviceLocationSource::DeviceLocationSource(std::unique_ptr<QGeoPositionInfoSource> source)
    : source_(std::move(source)) {
    if (!source_) {
        muted_ = true;
        return;
    }
    muted_ = accessLost(source_->error());
    // The posted task checks the guard again, because this object may go between the signal and
    // the scheduler pass.
    const auto alive = life_.guard();
    // Qt hands updates over from its own event handling; the game hears them in a scheduler pass.
    QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                     [this, alive](const QGeoPositionInfo& info) {
                         if (alive.expired() || !Runtime::installed()) return;
                         const LocationFix fix = fixFromPositionInfo(info);
                         rt().scheduler().post([this, alive, fix] {
                             if (!alive.expired()) deliver(fix);
                         });
                     });
    QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, source_.get(),
                     [this, alive](QGeoPositionInfoSource::Error e) {
                         if (!alive.expired() && accessLost(e)) muted_ = true;
                     });
}

DeviceLocationSource::~DeviceLocationSource() {
    // Expires the guards first, so a fix already posted finds this object gone and does not touch
    // it.
    life_.end();
    if (source_ && running_) source_->stopUpdates();
}

void DeviceLocationSource::setRequestedUpdateInterval(int ms) {
    interval_ = ms;
    if (source_) source_->setUpdateInterval(ms);
}

void DeviceLocationSource::subscribersChanged() {
    if (!source_) return;
    const bool want = subscriberCount() > 0;
    // A second subscriber, or one of two leaving, changes nothing for Qt.
    if (want == running_) return;
    running_ = want;
    if (want) source_->startUpdates();
    else source_->stopUpdates();
}

DeviceLocationProvider::DeviceLocationProvider()
    : first_(QGeoPositionInfoSource::createDefaultSource(nullptr)), supported_(first_ != nullptr) {}

DeviceLocationProvider::~DeviceLocationProvider() = default;

std::shared_ptr<LocationSource> DeviceLocationProvider::create() {
    // The first call uses up the source made by the constructor; later calls ask Qt for a new one.
    // With none to be had, the result is a muted source, not null.
    std::unique_ptr<QGeoPositionInfoSource> src = std::move(first_);
    if (!src) src.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
    return std::make_shared<DeviceLocationSource>(std::move(src));
}

}  // namespace qv
