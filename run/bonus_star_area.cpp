// Placement of the bonus star's square from the level's start and five draws.
#include "run/bonus_star_area.h"

namespace quorvel {

BonusStarArea BonusStarArea::place(double startLat, double startLong, double offsetFactor, const Draws& u) {
    const double k = offsetFactor;
    const double lonLo = kLongitudeOffsetMin * k, lonHi = kLongitudeOffsetMax * k;
    const double latLo = kLatitudeOffsetMin * k, latHi = kLatitudeOffsetMax * k;
    const double lonOffset = (u.westOrEast < 0.5 ? -1 : 1) * (lonLo + (lonHi - lonLo) * u.longitudeOffset);
    const double latOffset = (u.southOrNorth < 0.5 ? -1 : 1) * (latLo + (latHi - latLo) * u.latitudeOffset);

    BonusStarArea a;
    if (u.parallelOrMeridian < 0.5) {  // east or west of the start
        a.west = startLong + lonOffset - kSide / 2;
        a.south = startLat - kSide / 2;
    } else {  // north or south of it
        a.west = startLong - kSide / 2;
        a.south = startLat + latOffset - kSide / 2;
    }
    a.east = a.west + kSide;
    a.north = a.south + kSide;
    return a;
}

}  // namespace quorvel
