#pragma once
// Where a level's bonus star lies: a small square due north, south, east or west of the level's
// start, at a random distance whose range grows with the level's star offset factor.

namespace quorvel {

struct BonusStarArea {
    static constexpr double kSide = 0.000599;  // degrees of latitude and of longitude

    // The ranges of the square centre's distance from the start, in degrees, at an offset factor
    // of 1; a level scales both ends by its factor. The lower end is included, the upper not.
    static constexpr double kLongitudeOffsetMin = 0.000599 * 2;
    static constexpr double kLongitudeOffsetMax = 0.00055 * 3;
    static constexpr double kLatitudeOffsetMin = 0.00045;
    static constexpr double kLatitudeOffsetMax = 0.0004 * 2;

    // Five uniform numbers from [0, 1), one per decision, drawn in this order at every
    // placement (both offsets are drawn though only one of them is used).
    struct Draws {
        double westOrEast;          // below 0.5: the longitude offset points west
        double longitudeOffset;     // where in its range the longitude offset lies
        double southOrNorth;        // below 0.5: the latitude offset points south
        double latitudeOffset;      // where in its range the latitude offset lies
        double parallelOrMeridian;  // below 0.5: on the start's parallel, else on its meridian
    };

    // The square of a level that starts at (startLat, startLong).
    static BonusStarArea place(double startLat, double startLong, double offsetFactor, const Draws& u);

    // Whether a position lies in the square. Every edge belongs to it, and nothing is rounded:
    // the position is compared as the location source gave it.
    bool contains(double latitude, double longitude) const {
        return west <= longitude && longitude <= east && south <= latitude && latitude <= north;
    }
    double centreLatitude() const { return south + kSide / 2; }
    double centreLongitude() const { return west + kSide / 2; }

    double south = 0, north = 0, west = 0, east = 0;  // edges in degrees
};

}  // namespace quorvel
