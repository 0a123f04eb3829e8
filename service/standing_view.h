#pragma once
// The own standing's arithmetic and texts: the rank meter's angle, the count-up's counter and
// what each count-up step shows. Pure functions, no display code, so the numbers are testable.

#include <QString>

namespace quorvel {

// The player's standing for the month, each value as text exactly as the service sent it.
struct OwnStanding {
    QString playerID;  // resultPlayerID
    QString rank;      // resultRank, 1 is first place
    QString score;     // resultScore
    QString trophies;  // resultTrophies
    QString stars;     // resultStars, may carry a fraction
    QString games;     // resultGames
};

// The count-up shows the value "counter / kCountUpSteps" of every number; it ends on the tick
// that takes the counter past it.
inline constexpr double kCountUpSteps = 15;
inline constexpr int kCountUpIntervalMs = 50;

// Degrees of the rank meter: 180 for first place, 0 for last, in between by the player's
// position. The arithmetic runs in the given order in double precision, which makes some
// exactly whole results one degree larger (rank 4 of 9 gives 111); the meter art is tuned to it.
double rankMeterAngle(double rank, double totalPlayers);

// The counter after one tick from c: big strides first, then ever finer ones near the end,
// so the numbers rush up and settle.
double nextCountUpCounter(double c);

// What one step of the count-up shows at the fraction f of the full values.
struct CountUpStep {
    QString rank, score, games, trophies, stars;
    double meterRotation = 0;  // degrees, clockwise; not finite when the answer held no number
};
CountUpStep countUpStep(const OwnStanding& standing, double meterAngle, double f);

// A whole number as plain digits, no grouping and no exponent ("NaN" for what is no number).
QString plainWholeText(double v);
// Trophies with at least two digits: "0" before a count under 10.
QString twoDigitTrophies(double n);
// Stars cut (not rounded) to one decimal, with ".0" when whole: 4.56 gives "4.5", 3 gives "3.0".
QString oneDecimalStars(double stars);

}  // namespace quorvel
