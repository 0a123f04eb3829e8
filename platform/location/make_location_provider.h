#pragma once
// The location backend a setting names.

#include <QString>
#include <memory>

#include "platform/location/location_source.h"
#include "platform/location/nmea_replay_source.h"

namespace qv {

// The location backend the setting `locationSource` names: "device" (or unset) for the device's
// own source, "nmea:FILE" for the replay of a log. Returns null and an error text for anything
// else. `nmeaClock` paces a replay and `replayStart` says when it begins.
std::unique_ptr<LocationProvider> makeLocationProvider(const QString& setting, NmeaClock nmeaClock,
                                                       QString* error = nullptr,
                                                       ReplayStart replayStart = ReplayStart::FirstListener);

}  // namespace qv
