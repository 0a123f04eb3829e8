// The great-circle distance that ring scoring and level completion are judged by.
#include "run/level_table.h"

#include <cmath>

namespace quorvel {

namespace {
// The game's own degree-to-radian factor, deliberately not the full-precision pi/180: scores
// must come out the same on every device and match the game service's records.
constexpr double kRadPerDegree = 0.01745329251994;
constexpr double kEarthRadiusMiles = 3963.205;
constexpr double kKmPerMile = 1.60934;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

double greatCircleKm(double lat1, double lon1, double lat2, double lon2) {
    if (lat1 == lat2 && lon1 == lon2) return 0;
    const double a = kRadPerDegree * (90 - lat1);
    const double b = kRadPerDegree * (90 - lat2);
    const double d = kRadPerDegree * (lon2 - lon1);
    const double c = std::cos(a) * std::cos(b) + std::sin(a) * std::sin(b) * std::cos(d);
    double miles;
    if (c >= 1) miles = 0;
    else if (c < -1) miles = kPi * kEarthRadiusMiles;
    else miles = std::acos(c) * kEarthRadiusMiles;
    return miles * kKmPerMile;
}

}  // namespace quorvel
