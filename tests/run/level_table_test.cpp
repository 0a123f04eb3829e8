// The level table's rules and the great-circle distance the rings are judged by.
#include <gtest/gtest.h>

#include <cmath>

#include "run/level_table.h"

using namespace quorvel;

// Checks each stored row against a formula in the level number, so a mistyped cell fails. Points
// triple per level, while distance, time and star offset double.
TEST(LevelTable, RowsFollowTheGamesRules) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const LevelRow& r = LevelTable::row(n);
        const double scale = std::pow(3.0, n - 1);
        EXPECT_EQ(r.level, n);
        EXPECT_EQ(r.meters, 150 * std::pow(2.0, n - 1));
        EXPECT_EQ(r.innerPoints, 10 * scale);
        EXPECT_EQ(r.middlePoints, 20 * scale);
        EXPECT_EQ(r.checkPoints, 50 * scale);
        EXPECT_EQ(r.zoom, 18 - n);
        // Runs from 120000 ms, two minutes, to 120000 * 16 = 1920000 ms, thirty-two minutes.
        EXPECT_EQ(r.timeLimitMs, 120000LL << (n - 1));
        EXPECT_EQ(r.starOffsetFactor, std::pow(2.0, n - 1));
        EXPECT_NEAR(r.checkKm, r.meters / 1000, 1e-12);
        // Multiplies instead of dividing and allows a tiny error, as thirds of a kilometre have no
        // exact binary form.
        EXPECT_NEAR(r.innerKm * 3, r.checkKm, 1e-12);
        EXPECT_NEAR(r.middleKm * 3, r.checkKm * 2, 1e-12);
        // Wrapped in a string so that the characters are compared and not the pointers.
        EXPECT_EQ(QString(r.scoreBarFrame), "level" + QString::number(n));
        EXPECT_EQ(QString(r.flagFrame), "level" + QString::number(n) + "flag");
        EXPECT_EQ(QString(r.breadcrumbFrame), n % 2 ? "dark" : "light");
        EXPECT_EQ(QString(r.leftLabel), "LEVEL " + QString::number(n));
    }
    EXPECT_STREQ(LevelTable::row(1).fullTimeText, "02:00:00");
    EXPECT_STREQ(LevelTable::row(5).fullTimeText, "32:00:00");
    EXPECT_STREQ(LevelTable::row(4).rightLabel, "LEVEL 5");
    EXPECT_STREQ(LevelTable::row(5).rightLabel, "GOAL!");
    EXPECT_STREQ(LevelTable::row(4).levelSound, "Level4Sound");
    EXPECT_STREQ(LevelTable::row(5).levelSound, "LastRoundSound");
    EXPECT_EQ(LevelTable::row(5).innerKm, 0.8);
    // The level number does reach 6 after a win, so a lookup past the end must still find a row.
    EXPECT_EQ(LevelTable::row(6).level, 5) << "out-of-range levels read the nearest row";
    EXPECT_EQ(LevelTable::row(0).level, 1);
}

TEST(GreatCircle, WorkedExampleDistances) {
    struct Case {
        double north, km;
    };
    for (const Case c : {Case{0.0004, 0.0445}, Case{0.00045, 0.0501}, Case{0.00135, 0.1503}}) {
        const double km = greatCircleKm(41.3833, 2.1393, 41.3833 + c.north, 2.1393);
        // 5e-5 km is 5 cm, half a unit in the last digit of the expected values.
        EXPECT_NEAR(km, c.km, 5e-5) << c.north;
    }
    // The game's own constants: one degree of latitude is 69.1707 miles of 1.60934 km.
    EXPECT_NEAR(greatCircleKm(0, 0, 1, 0), 0.01745329251994 * 3963.205 * 1.60934, 1e-9);
}

TEST(GreatCircle, EdgesAreClampedNeverNaN) {
    EXPECT_EQ(greatCircleKm(41.3833, 2.1393, 41.3833, 2.1393), 0);
    // Points so close that the cosine rounds to 1 or above give 0, not NaN.
    const double tiny = greatCircleKm(41.3833, 2.1393, 41.3833, std::nextafter(2.1393, 3.0));
    EXPECT_FALSE(std::isnan(tiny));
    EXPECT_GE(tiny, 0);
    EXPECT_LT(tiny, 1e-6);
    // Antipodes: half the earth round, whichever side of -1 the cosine falls.
    const double half = greatCircleKm(0, 0, 0, 180);
    EXPECT_NEAR(half, 3.14159265358979 * 3963.205 * 1.60934, 1e-3);
    // Pole to pole must give the same half circle, about 20037.5 km, within one metre.
    EXPECT_NEAR(greatCircleKm(90, 0, -90, 0), half, 1e-3);
}
