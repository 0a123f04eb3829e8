#pragma once
// Test backend: a location source fed fix by fix.

#include <memory>
#include <vector>

#include "platform/location/location_source.h"

namespace qv {

// A location source fed by the test: push() delivers a fix on the next pass.
class ScriptedLocationSource : public LocationSource {
public:
    bool muted() const override { return muted_; }
    void setMuted(bool m) { muted_ = m; }
    void setRequestedUpdateInterval(int ms) override {
        interval_ = ms;
        intervals.push_back(ms);
    }
    int requestedUpdateInterval() const override { return interval_; }
    // Delivers the fix to every subscriber on the next scheduler pass.
    void push(const LocationFix& fix);
    std::vector<int> intervals;

private:
    bool muted_ = false;
    int interval_ = 0;
    LifetimeToken life_;
};

class ScriptedLocationProvider : public LocationProvider {
public:
    bool supported() const override { return supported_; }
    std::shared_ptr<LocationSource> create() override;
    void setSupported(bool s) { supported_ = s; }
    void setMuted(bool m) { muted_ = m; }
    // The source made by create() (null before).
    ScriptedLocationSource* source() const { return source_.get(); }

private:
    bool supported_ = true;
    bool muted_ = false;
    std::shared_ptr<ScriptedLocationSource> source_;
};

LocationFix makeFix(double lat, double lon, double accuracy, double speed, double timestamp = 0);

}  // namespace qv
