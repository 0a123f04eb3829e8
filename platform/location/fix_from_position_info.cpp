// A Qt position update as the game's fix.
#include "platform/location/fix_from_position_info.h"

#include <QDateTime>
#include <QGeoPositionInfo>

namespace qv {

// Copies only what the update carries; a field it lacks keeps the NaN that LocationFix starts
// with, so an unknown speed stays distinct from a speed of 0.
LocationFix fixFromPositionInfo(const QGeoPositionInfo& info) {
    LocationFix f;
    const QGeoCoordinate c = info.coordinate();
    // Latitude and longitude are set together or not at all.
    if (c.isValid()) {
        f.latitude = c.latitude();
        f.longitude = c.longitude();
    }
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        f.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) f.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.timestamp().isValid()) f.timestamp = double(info.timestamp().toMSecsSinceEpoch());
    return f;
}

}  // namespace qv
