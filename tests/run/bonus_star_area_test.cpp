// The bonus star's square: placement from the start and the five draws, its edges and ranges.
#include <gtest/gtest.h>

#include <cmath>

#include "run/bonus_star_area.h"
#include "run/level_table.h"

using namespace quorvel;

namespace {
// Checks how BonusStarArea::place turns a start, a level factor and five draws into a square, and
// which points contains() accepts. Two draws pick the side on each axis, two set the distance, and
// the last chooses between the parallel and the meridian; the draws for the axis not chosen change
// nothing. The distance grows with the factor while the square keeps its size. Coordinates and
// offsets are in degrees.
constexpr double kLat = 41.3833, kLon = 2.1393;
constexpr double s = BonusStarArea::kSide;
}  // namespace

TEST(BonusStarArea, PlacementFollowsTheFiveDraws) {
    struct Case {
        const char* what;
        BonusStarArea::Draws u;
        double factor;
        double centreLatOffset, centreLonOffset;
    };
    // A draw of 0.5 already counts as east, north or meridian, and 0.49 is still south. The south
    // case gives 0.00045 + 0.00035 * 0.5 = 0.000625, and the west case 0.001198 + 0.000452 * 0.25
    // = 0.001311. Factor 16 turns 0.00045 into 0.0072.
    const Case cases[] = {
        {"north at the near end", {0.7, 0.3, 0.5, 0.0, 0.5}, 1, 0.00045, 0},
        {"south", {0.7, 0.3, 0.49, 0.5, 0.99}, 1, -(0.00045 + (0.0008 - 0.00045) * 0.5), 0},
        {"west on the parallel", {0.1, 0.25, 0.9, 0.9, 0.2}, 1, 0, -(0.001198 + (0.00165 - 0.001198) * 0.25)},
        {"east on the parallel", {0.5, 0.0, 0.9, 0.9, 0.0}, 1, 0, 0.001198},
        {"level 5 north at the near end", {0.7, 0.3, 0.5, 0.0, 0.5}, 16, 0.0072, 0},
        {"level 5 west at the near end", {0.2, 0.0, 0.5, 0.0, 0.2}, 16, 0, -0.019168},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BonusStarArea a = BonusStarArea::place(kLat, kLon, c.factor, c.u);
        EXPECT_NEAR(a.south, kLat + c.centreLatOffset - s / 2, 1e-12);
        EXPECT_NEAR(a.north - a.south, s, 1e-12);
        EXPECT_NEAR(a.west, kLon + c.centreLonOffset - s / 2, 1e-12);
        EXPECT_NEAR(a.east - a.west, s, 1e-12);
        EXPECT_NEAR(a.centreLatitude(), kLat + c.centreLatOffset, 1e-12);
        EXPECT_NEAR(a.centreLongitude(), kLon + c.centreLonOffset, 1e-12);
    }
}

TEST(BonusStarArea, TheWorkedExampleEdges) {
    const BonusStarArea a =
        BonusStarArea::place(kLat, kLon, LevelTable::row(1).starOffsetFactor, {0.9, 0.5, 0.5, 0.0, 0.5});
    // The side is 0.000599, so half of it is 0.0002995. Around a centre 0.00045 north of the
    // start, the edges lie at 0.00045 - 0.0002995 = 0.0001505 and 0.00045 + 0.0002995 = 0.0007495.
    EXPECT_NEAR(a.south - kLat, 0.0001505, 1e-12);
    EXPECT_NEAR(a.north - kLat, 0.0007495, 1e-12);
    EXPECT_NEAR(kLon - a.west, 0.0002995, 1e-12);
    EXPECT_NEAR(a.east - kLon, 0.0002995, 1e-12);
}

TEST(BonusStarArea, OffsetRangesRunFromTheirLowEndAndScaleWithTheFactor) {
    for (const double factor : {1.0, 16.0}) {
        SCOPED_TRACE(factor);
        // The largest double below 1 stands for the top of the draws' range, which leaves out 1
        // itself; the offset then falls a hair short of the maximum, hence the wider tolerance
        // there.
        const double below1 = std::nextafter(1.0, 0.0);
        // East on the parallel and north on the meridian, at both ends of the draws' range.
        const auto lonOffset = [&](double u) {
            // With the start at 0, 0 the centre is the offset itself, so no digits are lost by
            // adding it to a large coordinate.
            return BonusStarArea::place(0, 0, factor, {0.9, u, 0.9, 0.0, 0.0}).centreLongitude();
        };
        const auto latOffset = [&](double u) {
            return BonusStarArea::place(0, 0, factor, {0.9, 0.0, 0.9, u, 0.9}).centreLatitude();
        };
        EXPECT_NEAR(lonOffset(0), BonusStarArea::kLongitudeOffsetMin * factor, 1e-15);
        EXPECT_NEAR(lonOffset(below1), BonusStarArea::kLongitudeOffsetMax * factor, 1e-12);
        EXPECT_NEAR(latOffset(0), BonusStarArea::kLatitudeOffsetMin * factor, 1e-15);
        EXPECT_NEAR(latOffset(below1), BonusStarArea::kLatitudeOffsetMax * factor, 1e-12);
    }
    // The ranges as they read at level 1 and at level 5.
    EXPECT_DOUBLE_EQ(BonusStarArea::kLongitudeOffsetMin, 0.001198);
    EXPECT_DOUBLE_EQ(BonusStarArea::kLongitudeOffsetMax, 0.00165);
    EXPECT_DOUBLE_EQ(BonusStarArea::kLatitudeOffsetMin, 0.00045);
    EXPECT_DOUBLE_EQ(BonusStarArea::kLatitudeOffsetMax, 0.0008);
    EXPECT_DOUBLE_EQ(BonusStarArea::kLongitudeOffsetMax * 16, 0.0264);
    EXPECT_DOUBLE_EQ(BonusStarArea::kLatitudeOffsetMax * 16, 0.0128);
}

TEST(BonusStarArea, EveryEdgeBelongsToTheSquareAndNothingBeyondIt) {
    // These draws put the square due north of the start.
    const BonusStarArea a = BonusStarArea::place(kLat, kLon, 1, {0.2, 0.9, 0.7, 0.0, 0.6});
    const double lat = a.centreLatitude(), lon = a.centreLongitude();
    struct Case {
        const char* what;
        double lat, lon;
        bool inside;
    };
    // The second argument of nextafter gives just the direction, so each outside point is a single
    // double step beyond its edge. NaN compares false with everything, so a missing position must
    // not pass as inside.
    const Case cases[] = {
        {"centre", lat, lon, true},
        {"west edge", lat, a.west, true},
        {"east edge", lat, a.east, true},
        {"south edge", a.south, lon, true},
        {"north edge", a.north, lon, true},
        {"south-west corner", a.south, a.west, true},
        {"just west", lat, std::nextafter(a.west, -1.0), false},
        {"just east", lat, std::nextafter(a.east, 9.0), false},
        {"just south", std::nextafter(a.south, 0.0), lon, false},
        {"just north", std::nextafter(a.north, 90.0), lon, false},
        {"no position", std::nan(""), std::nan(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(a.contains(c.lat, c.lon), c.inside) << c.what;
}
