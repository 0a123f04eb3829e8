#pragma once
// The device's own position source through Qt Positioning. Fixes go through the scheduler, so
// subscribers always hear them in a pass of the event loop and never inside subscribe().

#include <memory>

#include "platform/location/location_source.h"

class QGeoPositionInfoSource;

namespace qv {

// The platform's default position source (Android's, geoclue on Linux). Access denied or the
// service closed makes it muted.
class DeviceLocationSource : public LocationSource {
public:
    explicit DeviceLocationSource(std::unique_ptr<QGeoPositionInfoSource> source);
    ~DeviceLocationSource() override;
    bool muted() const override { return muted_; }
    void setRequestedUpdateInterval(int ms) override;
    int requestedUpdateInterval() const override { return interval_; }

protected:
    void subscribersChanged() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> source_;
    int interval_ = 0;
    bool muted_ = false;
    bool running_ = false;
    LifetimeToken life_;
};

class DeviceLocationProvider : public LocationProvider {
public:
    DeviceLocationProvider();
    ~DeviceLocationProvider() override;
    // False when the platform has no position source at all.
    bool supported() const override { return supported_; }
    std::shared_ptr<LocationSource> create() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> first_;
    bool supported_ = false;
};

}  // namespace qv
