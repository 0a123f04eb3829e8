// The own standing's numbers: the rank meter's angle, the count-up's counter and its texts.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "service/standing_view.h"

using namespace quorvel;

namespace {

// Every counter value the count-up shows, in tick order.
std::vector<double> shownCounters() {
    std::vector<double> shown;
    // The value 0 is only the start and is not shown. The loop ends when the next value passes the
    // limit: 15 is still kept, 15.125 is not.
    for (double c = nextCountUpCounter(0); c <= kCountUpSteps; c = nextCountUpCounter(c)) shown.push_back(c);
    return shown;
}

// The fixed first and last fields play no part in any value these tests check.
OwnStanding standingOf(const QString& rank, const QString& score, const QString& trophies, const QString& stars) {
    return {"7", rank, score, trophies, stars, "3"};
}

// Runs the whole count-up for one standing and collects a single field from each step. The share
// passed to countUpStep grows from 2/15 to exactly 1, so the last entry is the final value.
template <class F> QStringList everyStep(const OwnStanding& s, double angle, F field) {
    QStringList out;
    for (double c : shownCounters()) out << field(countUpStep(s, angle, c / kCountUpSteps));
    return out;
}

}  // namespace

TEST(StandingView, RankMeterAngle) {
    struct Case {
        // First place is fixed at 180 and last place at 0. The places between fit 180 less the
        // floor of 180 x (rank - 0.5) / total: 2 of 4 gives 67.5, cut to 67, and so 113.
        double rank, total, degrees;
    } cases[] = {
        {1, 1, 180},                                          // first place is tested before last place
        {7, 7, 0},   {1, 50, 180}, {50, 50, 0}, {4, 9, 111},  // 180 x t falls just under 70
        {4, 5, 55},  {4, 10, 118}, {2, 3, 90},  {2, 4, 113},
    };
    for (const Case& c : cases) EXPECT_EQ(rankMeterAngle(c.rank, c.total), c.degrees) << c.rank << " of " << c.total;
    // An answer without numbers gives no angle at all, never a crash.
    EXPECT_FALSE(std::isfinite(rankMeterAngle(std::nan(""), 9)));
    EXPECT_FALSE(std::isfinite(rankMeterAngle(3, 0)));
}

TEST(StandingView, CounterTakesTwentyThreeShownValuesAndEndsOnTheTwentyFourthTick) {
    // The steps shrink towards the end: 2 up to 8, 1 up to 9, 0.5 up to 13.5, 0.25 up to 14.25 and
    // 0.125 up to 15. Binary fractions hold all of these exactly, so comparing with == is sound.
    const std::vector<double> expected = {2,  4,    6,     8,  9,     9.5,    10,   10.5,   11,    11.5,   12, 12.5,
                                          13, 13.5, 13.75, 14, 14.25, 14.375, 14.5, 14.625, 14.75, 14.875, 15};
    EXPECT_EQ(shownCounters(), expected);
    EXPECT_EQ(nextCountUpCounter(15), 15.125);
}

TEST(StandingView, MeterStepsForFirstPlace) {
    // Each angle is 180 x counter / 15 with the fraction cut off: 14.375 gives 172.5 and shows
    // 172.
    const QStringList degrees = everyStep(standingOf("1", "0", "0", "0"), 180,
                                          [](const CountUpStep& s) { return QString::number(s.meterRotation); });
    // Step 8 gives 125, not 126: f = 0.7 is worked out first and 180 x 0.7 falls just under 126.
    EXPECT_EQ(degrees.join(' '),
              "24 48 72 96 108 114 120 125 132 138 144 150 156 162 165 168 171 172 174 175 177 178 180");
}

TEST(StandingView, NumbersCountUpFloored) {
    const QStringList ranks =
        everyStep(standingOf("1", "0", "0", "0"), 180, [](const CountUpStep& s) { return s.rank; });
    // Rank 1 times any share below 1 is floored to 0, so the rank appears only on the last step.
    EXPECT_EQ(ranks.mid(0, 22), QStringList(22, "0"));
    EXPECT_EQ(ranks.last(), "1");
    const QStringList scores =
        everyStep(standingOf("3", "15", "0", "0"), 0, [](const CountUpStep& s) { return s.score; });
    // A score of 15 makes each number the floored counter itself: 9 and 9.5 both show 9.
    EXPECT_EQ(scores.join(' '), "2 4 6 8 9 9 10 10 11 11 12 12 13 13 13 14 14 14 14 14 14 14 15");
    // Large totals stay plain digits, without grouping or exponent.
    const QStringList big =
        everyStep(standingOf("3", "123456789", "0", "0"), 0, [](const CountUpStep& s) { return s.score; });
    // QString::number on a double would by default give 1.23457e+08 here.
    EXPECT_EQ(big.last(), "123456789");
}

TEST(StandingView, TrophiesKeepTwoDigits) {
    auto trophies = [](const CountUpStep& s) { return s.trophies; };
    // The first step is 7 x 2/15 = 0.93, floored to 0 and padded to "00"; with 12 it is 1.6, hence
    // "01".
    const QStringList seven = everyStep(standingOf("3", "0", "7", "0"), 0, trophies);
    EXPECT_EQ(seven.first(), "00");
    EXPECT_EQ(seven.last(), "07");
    const QStringList twelve = everyStep(standingOf("3", "0", "12", "0"), 0, trophies);
    EXPECT_EQ(twelve.first(), "01");
    EXPECT_EQ(twelve.last(), "12");
    // Two digits are a minimum width, so a longer number is not cut.
    EXPECT_EQ(twoDigitTrophies(123), "123");
}

TEST(StandingView, StarsAreCutToOneDecimal) {
    auto stars = [](const CountUpStep& s) { return s.stars; };
    EXPECT_EQ(everyStep(standingOf("3", "0", "0", "4.56"), 0, stars).last(), "4.5");
    EXPECT_EQ(everyStep(standingOf("3", "0", "0", "3"), 0, stars).last(), "3.0");
    EXPECT_EQ(everyStep(standingOf("3", "0", "0", "0"), 0, stars), QStringList(23, "0.0"));
    // Cut, not rounded.
    EXPECT_EQ(oneDecimalStars(2.99), "2.9");
    // Rounding would give 2.4.
    EXPECT_EQ(oneDecimalStars(2.35), "2.3");
    EXPECT_EQ(oneDecimalStars(5), "5.0");
}

TEST(StandingView, TextsThatAreNoNumbersShowAsSuch) {
    // Each text is read separately, so one that is no number spoils only its own field. The angle
    // is handed in, not worked out from the rank, which is why it is NaN here as well.
    const CountUpStep step = countUpStep(standingOf("x", "", "abc", "?"), std::nan(""), 1);
    EXPECT_EQ(step.rank, "NaN");
    EXPECT_EQ(step.score, "0");  // an empty value reads as 0
    EXPECT_EQ(step.trophies, "NaN");
    EXPECT_EQ(step.stars, "NaN");
    EXPECT_FALSE(std::isfinite(step.meterRotation));
}
