// The recorded five-level run that desktop play replays: it waits for the run's GPS test, wins a
// whole game, and every new run replays it from its beginning.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/global_data.h"
#include "tools/lib/game_driver.h"

using quorvel::GlobalData;
using quorvel::dev::GameDriver;

namespace {

const QStringList kSignInAndPlay = {"tap skip_btn",
                                    "tap start_btn",
                                    "tap txt_username",
                                    "type txt_username demo@quorvel.test",
                                    "tap txt_password",
                                    "type txt_password demo1234",
                                    "tap loginScreenLogin_btn",
                                    "idle",
                                    "expect-visible playerMenuScreen_mc",
                                    "tap play_btn"};

TEST(DesktopTrack, WaitsForTheGpsTestWinsTheGameAndStartsOverWithEachRun) {
    // Taken in UTC, so the host's time zone cannot shift the expected value, 1748764800000
    // milliseconds.
    const double trackStart = double(QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    GameDriver d;
    // Returns the result instead of asserting inside, because a failed ASSERT returns void and
    // cannot stand in a lambda that returns bool. The callers assert on it, so a failed step ends
    // the test.
    auto run = [&](const QStringList& lines) {
        const bool ok = d.run(lines, {});
        EXPECT_TRUE(ok) << d.lastError().toStdString();
        return ok;
    };
    ASSERT_TRUE(run({"nmea " QV_SOURCE_DIR "/tools/tracks/five_levels.nmea", "local-service", "local-tiles", "start"}));
    ASSERT_TRUE(GlobalData::geo);
    std::vector<double> heard;  // fix times, as recorded
    // Declared after the list it fills, so it is destroyed first and the callback never outlives
    // that list.
    const qv::Subscription listening =
        GlobalData::geo->subscribe([&](const qv::LocationFix& f) { heard.push_back(f.timestamp); });

    ASSERT_TRUE(run({"wait 600000"}));  // ten minutes at the title
    EXPECT_TRUE(heard.empty()) << "the track plays before any run";

    // The sign-in list ends with the tap on play, so the twelve seconds count from that tap.
    ASSERT_TRUE(run(kSignInAndPlay + QStringList{"wait 12000", "expect-label menuScreen_mc withstop"}));
    ASSERT_FALSE(heard.empty());
    EXPECT_DOUBLE_EQ(heard.front(), trackStart) << "the first run hears the track from its start";

    // About twenty minutes of running: all five levels.
    ASSERT_TRUE(run({"wait 1400000", "expect-text levels_txt \"5 of 5\"", "wait 15000", "idle",
                     "expect-visible shareScreen_mc", "tap no_btn", "wait 1000", "idle", "drag menuSlider_btn 240 300",
                     "wait 600", "tap restartGame_btn", "idle", "expect-visible playerMenuScreen_mc"}));

    // Emptied so that front() is the first fix after the first game, not the one already checked.
    // A fix from the middle of the track during the five minutes before the tap would land in
    // front and fail the comparison.
    heard.clear();
    // No second sign-in is needed: the first game ended back at the player menu.
    ASSERT_TRUE(run({"wait 300000", "tap play_btn", "wait 12000", "expect-label menuScreen_mc withstop"}));
    ASSERT_FALSE(heard.empty());
    EXPECT_DOUBLE_EQ(heard.front(), trackStart) << "a new run hears the track from its start again";
}

}  // namespace
