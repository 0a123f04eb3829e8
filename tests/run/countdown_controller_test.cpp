// The level clock: its texts, time over, and the 25-second moment.
#include "run/countdown_controller.h"

#include "hud_test_holder.h"

namespace quorvel::testing {
namespace {

class Countdown : public HudTest {
protected:
    QString shown(const CountdownController& c) { return textOf(c, "countdown_txt"); }
    int count(const QString& call) { return static_cast<int>(holder->calls.count(call)); }
    int played(const QString& sound) { return static_cast<int>(t.sounds().events.count("play:" + sound)); }
};

TEST(CountdownText, TwoDigitMinutesSecondsAndHundredths) {
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {119900, "01:59:90"}, {25040, "00:25:04"},   {9, "00:00:00"},       {10, "00:00:01"},
        {60000, "01:00:00"},  {1919990, "31:59:99"}, {1920000, "32:00:00"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(CountdownController::calculateTime(ms), text) << ms;
}

TEST_F(Countdown, SetLevelShowsTheFullTimeWithoutStartingTheClock) {
    auto clock = hold<CountdownController>();
    const QStringList texts = {"02:00:00", "04:00:00", "08:00:00", "16:00:00", "32:00:00"};
    const std::int64_t limits[] = {120000, 240000, 480000, 960000, 1920000};
    for (int level = 1; level <= 5; ++level) {
        clock->setLevel(level);
        EXPECT_EQ(shown(*clock), texts[level - 1]);
        EXPECT_EQ(clock->timeLimit, limits[level - 1]);
    }
    t.advance(5000);
    EXPECT_FALSE(clock->ticking());
    EXPECT_EQ(shown(*clock), "32:00:00");
    clock->setLevel(7);  // no such level: nothing changes
    EXPECT_EQ(clock->timeLimit, 1920000);
}

TEST_F(Countdown, CountsDownFromTheStartAndEndsTheRunOnceAtZero) {
    auto clock = hold<CountdownController>();
    clock->setLevel(1);
    t.advance(777);
    clock->initializeCountdown();
    t.advance(100);
    EXPECT_EQ(shown(*clock), "01:59:90");
    // A tick held up to 25.04 s left shows exactly that: the time comes from the start time.
    t.scheduler().jumpTo(clock->startTime + 120000 - 25040);
    t.scheduler().runPending();
    EXPECT_EQ(shown(*clock), "00:25:04");
    t.scheduler().jumpTo(clock->startTime + 119999);
    t.scheduler().runPending();
    EXPECT_EQ(count("initGameOver:timeover"), 0);
    // The next tick falls exactly on the limit: 0 ms left counts as run out.
    t.advance(clock->startTime + 120000 - t.scheduler().now());
    EXPECT_EQ(shown(*clock), "00:00:00");
    EXPECT_EQ(count("initGameOver:timeover"), 1);
    EXPECT_FALSE(clock->ticking());
    t.advance(60000);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
    EXPECT_EQ(shown(*clock), "00:00:00");
}

TEST_F(Countdown, TwentyFiveSecondMomentComesOnceBeforeItsText) {
    auto clock = hold<CountdownController>();
    clock->setLevel(1);
    QString textAtMoment;
    holder->onDisableStar = [&] { textAtMoment = shown(*clock); };
    clock->initializeCountdown();
    t.advance(94099);
    EXPECT_EQ(count("disableStar"), 0);
    t.advance(1);  // 25.9 s left: the first tick in that second
    EXPECT_EQ(count("disableStar"), 1);
    EXPECT_EQ(played("SecondsLeftSound"), 1);
    EXPECT_EQ(textAtMoment, "00:26:00");
    EXPECT_EQ(shown(*clock), "00:25:90");
    EXPECT_TRUE(clock->secondsLeftPlayed);
    t.advance(30000);
    EXPECT_EQ(count("disableStar"), 1);
    EXPECT_EQ(played("SecondsLeftSound"), 1);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
}

TEST_F(Countdown, MomentIsSkippedWhenNoTickFallsInItsSecond) {
    auto clock = hold<CountdownController>();
    clock->setLevel(1);
    clock->initializeCountdown();
    t.advance(94000);
    EXPECT_EQ(shown(*clock), "00:26:00");
    t.scheduler().jumpTo(95100);  // ticks held up past the whole 25th second
    t.scheduler().runPending();
    EXPECT_EQ(shown(*clock), "00:24:90");
    t.advance(30000);
    EXPECT_EQ(count("disableStar"), 0);
    EXPECT_EQ(played("SecondsLeftSound"), 0);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
}

TEST_F(Countdown, SetLevelArmsTheMomentAgainAndStopKeepsTheText) {
    auto clock = hold<CountdownController>();
    clock->setLevel(1);
    clock->initializeCountdown();
    t.advance(100000);  // past the moment
    ASSERT_EQ(count("disableStar"), 1);
    clock->stopCountdown();
    const QString last = shown(*clock);
    t.advance(5000);
    EXPECT_EQ(shown(*clock), last);
    clock->stopCountdown();  // harmless when idle

    clock->setLevel(2);
    EXPECT_FALSE(clock->secondsLeftPlayed);
    EXPECT_EQ(shown(*clock), "04:00:00");
    EXPECT_FALSE(clock->ticking());
    clock->initializeCountdown();
    t.advance(240000);
    EXPECT_EQ(count("disableStar"), 2);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
}

TEST_F(Countdown, StartingAgainOnlyMovesTheStartTime) {
    auto clock = hold<CountdownController>();
    clock->setLevel(1);
    clock->initializeCountdown();
    t.advance(5050);
    clock->initializeCountdown();
    EXPECT_EQ(clock->startTime, 5050);
    t.advance(50);  // the tick keeps its phase; the time left comes from the new start
    EXPECT_EQ(shown(*clock), "01:59:95");
    t.advance(120000);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
    // After time over only a new start brings the ticks back.
    clock->setLevel(1);
    clock->initializeCountdown();
    t.advance(100);
    EXPECT_EQ(shown(*clock), "01:59:90");
}

TEST_F(Countdown, AThirtyTwoMinuteLevelRunsToTheEnd) {
    auto clock = hold<CountdownController>();
    clock->setLevel(5);
    clock->initializeCountdown();
    t.advance(1920000 - 1);
    EXPECT_EQ(shown(*clock), "00:00:10");  // the last tick before the end
    EXPECT_EQ(count("initGameOver:timeover"), 0);
    t.advance(1);
    EXPECT_EQ(count("initGameOver:timeover"), 1);
    EXPECT_EQ(count("disableStar"), 1);
}

}  // namespace
}  // namespace quorvel::testing
