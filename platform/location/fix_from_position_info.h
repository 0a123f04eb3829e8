#pragma once
// A Qt position update as the game's fix.

#include "platform/location/location_source.h"

class QGeoPositionInfo;

namespace qv {

// NaN where the update carries no value.
LocationFix fixFromPositionInfo(const QGeoPositionInfo& info);

}  // namespace qv
