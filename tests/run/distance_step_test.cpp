// The distance step's decisions: which rings and whether the checkpoint a distance reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "run/distance_step.h"

using namespace quorvel;
using E = DistanceEvent;

TEST(DistanceStep, EventsOfADistanceInTheirOrder) {
    struct Case {
        const char* what;
        int level;
        double km;
        RingsWaiting waiting;
        std::vector<E> events;
    };
    // The first flag is the inner ring, the second the middle one: true while that ring has still
    // to be scored. The checkpoint has no flag, so only the distance decides it.
    const RingsWaiting both{true, true}, middleOnly{false, true}, none{false, false};
    const Case cases[] = {
        {"nothing yet", 1, 0.0445, both, {}},
        {"at the start", 1, 0, both, {}},
        {"inner ring exactly at its threshold", 1, 0.05, both, {E::InnerRing}},
        {"just short of it", 1, std::nextafter(0.05, 0.0), both, {}},
        {"both rings at once", 1, 0.1, both, {E::InnerRing, E::MiddleRing}},
        {"a played ring never scores again", 1, 0.12, middleOnly, {E::MiddleRing}},
        {"one fix reaches all three", 1, 0.1503, both, {E::InnerRing, E::MiddleRing, E::Checkpoint}},
        {"the checkpoint needs no ring test", 1, 0.15, none, {E::Checkpoint}},
        {"level 5 inner ring", 5, 0.8, both, {E::InnerRing}},
        {"level 5 short of its checkpoint", 5, 2.399, none, {}},
        {"level 5 checkpoint", 5, 2.4, none, {E::Checkpoint}},
        {"no distance reaches nothing", 1, std::nan(""), both, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors checks the order as well as the content. At level 1 a distance
        // of 0.1503 km gives inner ring, middle ring, checkpoint, while the double just below 0.05
        // gives nothing, so a threshold counts from its exact value on.
        EXPECT_EQ(distanceEvents(LevelTable::row(c.level), c.km, c.waiting), c.events);
    }
}

TEST(DistanceStep, ThresholdsComeFromEachLevelsRow) {
    for (int level = 1; level <= LevelTable::kLevels; ++level) {
        SCOPED_TRACE(level);
        const LevelRow& row = LevelTable::row(level);
        EXPECT_EQ(distanceEvents(row, row.innerKm, {}), std::vector<E>{E::InnerRing});
        // This distance is past the inner ring too, so the inner flag is false to leave the middle
        // ring as the sole event.
        EXPECT_EQ(distanceEvents(row, row.middleKm, {false, true}), std::vector<E>{E::MiddleRing});
        EXPECT_EQ(distanceEvents(row, std::nextafter(row.checkKm, 0.0), {false, false}), std::vector<E>{});
        // The row gives the checkpoint's distance in metres as well; divided by 1000 it must reach
        // checkKm with no shortfall from rounding.
        EXPECT_EQ(distanceEvents(row, row.meters / 1000, {false, false}), std::vector<E>{E::Checkpoint});
    }
}
