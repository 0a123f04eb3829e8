// The choice of location backend by setting.
#include "platform/location/make_location_provider.h"

#include "platform/location/device_location_source.h"

namespace qv {

// Maps the trimmed setting to a provider; the error text is written only on failure and only if
// the caller passed a place for it.
std::unique_ptr<LocationProvider> makeLocationProvider(const QString& setting, NmeaClock nmeaClock, QString* error,
                                                       ReplayStart replayStart) {
    const QString s = setting.trimmed();
    if (s.isEmpty() || s == "device") return std::make_unique<DeviceLocationProvider>();
    // A bare "nmea:" is refused by the size test; "nmea:run.log" passes on "run.log".
    if (s.startsWith("nmea:") && s.size() > 5)
        return std::make_unique<NmeaReplayProvider>(s.mid(5), nmeaClock, replayStart);
    if (error) *error = "locationSource must be \"device\" or \"nmea:FILE\", not \"" + s + "\"";
    return nullptr;
}

}  // namespace qv
