#pragma once
// Every per-level rule of the run (distances, clocks, points, rings, zooms, art and sounds) and
// the great-circle distance the rings are judged by.

#include <QString>
#include <array>

namespace quorvel {

struct LevelRow {
    int level;
    double meters;       // distance to reach from the level's start
    double innerPoints;  // points of the inner ring, the middle ring and the checkpoint
    double middlePoints;
    double checkPoints;
    int zoom;                   // map zoom of the level view
    const char* scoreBarFrame;  // frame of the score bar's level clip
    const char* flagFrame;      // frame of the start flag
    const char* breadcrumbFrame;
    const char* levelSound;
    double innerKm;  // ring thresholds in kilometres (one third, two thirds, all)
    double middleKm;
    double checkKm;
    long long timeLimitMs;
    const char* fullTimeText;
    const char* leftLabel;  // distance bar: the level being run and what it leads to
    const char* rightLabel;
    double starOffsetFactor;  // scales the bonus star's distance from the start
};

struct LevelTable {
    static constexpr int kLevels = 5;
    static constexpr int kStarZoom = 18;  // the view zoomed onto the bonus star
    static constexpr int kWinZoom = 13;   // recentring after a won run

    static constexpr std::array<LevelRow, kLevels> rows{{
        {1, 150, 10, 20, 50, 17, "level1", "level1flag", "dark", "Level1Sound", 0.05, 0.1, 0.15, 120000, "02:00:00",
         "LEVEL 1", "LEVEL 2", 1},
        {2, 300, 30, 60, 150, 16, "level2", "level2flag", "light", "Level2Sound", 0.1, 0.2, 0.3, 240000, "04:00:00",
         "LEVEL 2", "LEVEL 3", 2},
        {3, 600, 90, 180, 450, 15, "level3", "level3flag", "dark", "Level3Sound", 0.2, 0.4, 0.6, 480000, "08:00:00",
         "LEVEL 3", "LEVEL 4", 4},
        {4, 1200, 270, 540, 1350, 14, "level4", "level4flag", "light", "Level4Sound", 0.4, 0.8, 1.2, 960000, "16:00:00",
         "LEVEL 4", "LEVEL 5", 8},
        {5, 2400, 810, 1620, 4050, 13, "level5", "level5flag", "dark", "LastRoundSound", 0.8, 1.6, 2.4, 1920000,
         "32:00:00", "LEVEL 5", "GOAL!", 16},
    }};

    // The row of a level; levels outside 1..5 read the nearest row (level 6 only exists once
    // the run is won, and nothing reads a row then).
    static constexpr const LevelRow& row(int level) {
        return rows[static_cast<std::size_t>(level < 1 ? 0 : level > kLevels ? kLevels - 1 : level - 1)];
    }
};

// Great-circle distance in kilometres between two points given in degrees, by the spherical law
// of cosines on the colatitudes with the game's own constants (earth radius 3963.205 miles,
// 1.60934 km to the mile). Equal points are 0 apart. Pure: no rounding is done here; callers
// pass the coordinates as the map holds them.
double greatCircleKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace quorvel
