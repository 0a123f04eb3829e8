// The run screen's set-up, the hand-over from the GPS test and the fix intake.
#include "run/run_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

class RunIntake : public RunFixture {};

TEST_F(RunIntake, SetUpShowsTheTestAndTheMapWaitsForTheHandOver) {
    auto p = probe();
    ASSERT_NE(p.gpsTest(), nullptr);
    EXPECT_EQ(p.gpsTest()->parent(), game.get());
    EXPECT_EQ(game->childAt(game->numChildren() - 1).get(), p.gpsTest()) << "the test lies above everything";
    EXPECT_EQ(p.scoreBar()->y(), 0);
    EXPECT_EQ(p.speedBar()->y(), 48);
    EXPECT_EQ(p.countdown()->x(), 130);
    EXPECT_EQ(p.countdown()->y(), 230);
    EXPECT_FALSE(p.signalWarning()->visible());
    EXPECT_FALSE(p.zoomButton()->visible());
    EXPECT_EQ(p.timeLimitText()->alpha(), 0);
    EXPECT_EQ(p.map(), nullptr);
    EXPECT_TRUE(p.status()->isHtml());
}

TEST_F(RunIntake, FixesBeforeGPSReadyNeverReachTheRun) {
    const QString before = probe().status()->text();
    fix(kLat, kLon, 5, 2.5, 100);
    fix(kLat, kLon, 80, 2.5, 100);  // not even a weak fix shows the warning yet
    EXPECT_EQ(probe().status()->text(), before);
    EXPECT_FALSE(probe().signalWarning()->visible());
    EXPECT_EQ(probe().speedBar()->checkCounter, 0);

    t.advance(9000);  // the test passes on those two fixes and hands over
    auto p = probe();
    ASSERT_NE(p.map(), nullptr);
    EXPECT_EQ(p.status()->text(), before);
    EXPECT_EQ(p.gpsTest()->parent(), nullptr) << "removed from the screen, reference kept";
    EXPECT_EQ(menu->state(), "withstop");
    // While the test runs the source is asked for a fix every 2000 ms; the hand-over puts it back
    // to 4000.
    EXPECT_EQ(src().requestedUpdateInterval(), 4000);
    EXPECT_EQ(p.map()->parent(), p.mapContainer());
    EXPECT_EQ(p.map()->x(), 0);
    EXPECT_EQ(p.map()->y(), 0);
    EXPECT_EQ(p.map()->width(), 480);
    EXPECT_FALSE(p.map()->centred()) << "the first accepted fix centres the view";

    fix(kLat, kLon, 10, 2.5, 100);
    EXPECT_TRUE(p.map()->centred());
    EXPECT_EQ(p.map()->zoom(), 17);
    EXPECT_EQ(p.startLat(), kLat);
}

TEST_F(RunIntake, ReadOutOfAnAcceptedFixIsExact) {
    passGpsTest();
    // Pushed straight to the source to set the timestamp too. 50 m is the weakest accuracy still
    // accepted, and whole numbers must print without a decimal point.
    src().push(qv::makeFix(41.3833, -2.5, 50, 3, 1780000000123));
    t.advance(10);
    EXPECT_EQ(probe().status()->text(),
              "Latitude (+/- 90 Degrees): 41.3833\n"
              "Longitude: (+/- 180 Degrees): -2.5\n"
              "Accuracy (Meters): 50\n"
              "Speed (Meters/Second): 3\n"
              "Timestamp (Milliseconds): 1780000000123");
}

TEST_F(RunIntake, WeakFixesOnlyShowTheWarning) {
    passGpsTest();
    fix(kLat, kLon, 20, 2.5, 1100);  // level 1 starts
    // Taken before the weak fixes; each of them must leave the read-out, the speed check and the
    // view as they are here.
    const QString readOut = probe().status()->text();
    const int checked = probe().speedBar()->checkCounter;
    const qv::LatLng centre = probe().map()->center();

    struct Case {
        const char* what;
        qv::LocationFix f;
    };
    // 50.1 m is just over the accepted 50 m. A latitude 0.001 degrees further north is some 111 m
    // away, so a fix that got through would put the runner on the map.
    const Case weak[] = {
        {"50.1 m", qv::makeFix(kLat + 0.001, kLon, 50.1, 2.5)},
        {"no accuracy", qv::makeFix(kLat + 0.001, kLon, std::nan(""), 2.5)},
        {"no latitude", qv::makeFix(std::nan(""), kLon, 5, 2.5)},
        {"infinite longitude", qv::makeFix(kLat, INFINITY, 5, 2.5)},
        {"latitude past the pole", qv::makeFix(90.5, kLon, 5, 2.5)},
        {"longitude round the world twice", qv::makeFix(kLat, 540, 5, 2.5)},
        {"absurd latitude", qv::makeFix(-1e300, kLon, 5, 2.5)},
    };
    for (const auto& c : weak) {
        // Hidden by hand before each case, so that each fix has to raise the warning itself and
        // cannot find it still up from the one before.
        probe().signalWarning()->setVisible(false);
        src().push(c.f);
        t.advance(50);
        auto p = probe();
        EXPECT_TRUE(p.signalWarning()->visible()) << c.what;
        EXPECT_EQ(p.status()->text(), readOut) << c.what;
        EXPECT_EQ(p.speedBar()->checkCounter, checked) << c.what;
        EXPECT_EQ(p.map()->center(), centre) << c.what;
        // The runner's marker first appears with the second accepted fix, so null shows that only
        // the level's start has been taken.
        EXPECT_EQ(p.poi2(), nullptr) << c.what;
    }
    // The warning stays through a pause until the next accepted fix, which 50 m is.
    t.advance(5000);
    EXPECT_TRUE(probe().signalWarning()->visible());
    fix(kLat + 0.0001, kLon, 50, 2.5);
    EXPECT_FALSE(probe().signalWarning()->visible());
    ASSERT_NE(probe().poi2(), nullptr);
    EXPECT_EQ(probe().poi2()->position(), qv::LatLng::make(kLat + 0.0001, kLon));
}

TEST_F(RunIntake, AFixOffTheEarthNeitherStartsNorScoresALevel) {
    passGpsTest();
    fix(1e300, kLon, 10, 2.5, 1100);  // would put level 1's start nowhere
    // 0 is the value before a start is set, so the bad fix has not become level 1's start.
    EXPECT_EQ(probe().startLat(), 0);
    EXPECT_FALSE(probe().map()->centred());
    fix(kLat, kLon, 10, 2.5, 1100);  // the real start
    // 0.00135 degrees is about 0.1501 km, past level 1's checkpoint at 0.15 km, so the latitude
    // alone would complete the level. The bad longitude must reject the fix as a whole.
    fix(kLat + 0.00135, 1e300, 10, 2.5);
    auto p = probe();
    EXPECT_EQ(p.startLat(), kLat);
    EXPECT_EQ(p.level(), 1);
    EXPECT_EQ(p.scoreBar()->score, 0);
    EXPECT_EQ(p.poi2(), nullptr);
    // The edges themselves are places on earth.
    fix(-90, 180, 10, 2.5);
    // Both limits count as inside: -90 and 180 are accepted, so the runner now gets its marker.
    EXPECT_NE(probe().poi2(), nullptr);
}

TEST_F(RunIntake, AfterTheEndNoFixChangesAnything) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    move(kLat + 0.0001, kLon);
    fix(kLat, kLon, 90);  // a weak fix: the warning is up
    game->initGameOver("stopgame");
    EXPECT_FALSE(probe().signalWarning()->visible()) << "the end hides the warning";
    const QString readOut = probe().status()->text();
    const std::size_t shapes = probe().map()->shapes().size();
    // One good fix and one weak one: if the run still took them, the first would change the
    // read-out and the second would bring the warning back.
    fix(kLat + 0.0002, kLon, 10);
    fix(kLat + 0.0003, kLon, 90);
    auto p = probe();
    EXPECT_EQ(p.status()->text(), readOut);
    EXPECT_FALSE(p.signalWarning()->visible());
    EXPECT_EQ(p.map()->shapes().size(), shapes);
    EXPECT_EQ(p.currentLat(), kLat + 0.0001);
}

TEST_F(RunIntake, TheThirdSpeedWarningsFixIsNotAppliedToTheMap) {
    passGpsTest();
    const std::size_t listeners = src().subscriberCount();
    // Nine slow fixes make three too-slow windows in a row; the ninth ends the run.
    fix(kLat, kLon, 10, 0.5, 1100);
    // The last of these lies 0.00007 degrees out, about 8 m, so no ring is reached. With the fix
    // before them they make eight, one short of the end of the third window.
    for (int i = 1; i <= 7; ++i) move(kLat + 0.00001 * i, kLon, 0.5);
    ASSERT_FALSE(game->gameFinished);
    const double lastLat = probe().currentLat();
    // Flags and breadcrumbs stay for the snapshot; an applied fix would have left one more.
    const auto trail = [&] {
        // Counted by symbol name, which the start flag shares with the breadcrumbs, so the flag is
        // part of the total.
        int n = 0;
        for (const auto& s : probe().map()->shapes())
            if (auto* m = dynamic_cast<qv::ImageMarker*>(s.get()); m && dynamic_cast<qv::MovieClip*>(m->object()))
                n += static_cast<qv::MovieClip*>(m->object())->symbol()->name == "PoiMarkerCircle";
        return n;
    };
    const int trailBefore = trail();
    // Seven moves leave six breadcrumbs: each marks the runner's previous place, and the first
    // move has none.
    ASSERT_EQ(trailBefore, 1 + 6) << "the flag and six breadcrumbs";
    // 0.0005 degrees is about 56 m, and the inner ring lies at 50 m.
    move(kLat + 0.0005, kLon, 0.5);  // would score the inner ring if it were applied

    auto p = probe();
    ASSERT_TRUE(game->gameFinished);
    ASSERT_NE(p.gameOver(), nullptr);
    EXPECT_EQ(p.gameOver()->gameOverReason, "tooslow");
    EXPECT_EQ(p.currentLat(), lastLat);
    EXPECT_EQ(p.scoreBar()->score, 0);
    EXPECT_EQ(p.gameOver()->score, 0);
    EXPECT_EQ(p.gameOver()->levels, 1);
    EXPECT_EQ(trail(), trailBefore) << "the ending fix left no breadcrumb";
    EXPECT_LT(src().subscriberCount(), listeners);
    // Read-out first, then the check: the ending fix is on the read-out.
    EXPECT_TRUE(p.status()->text().startsWith("Latitude (+/- 90 Degrees): " + qv::shortestDecimal(kLat + 0.0005)));
    // Its warning sound follows the stop of all sounds.
    const int stop = int(t.sounds().events.lastIndexOf("stopAll"));
    // lastIndexOf() gives -1 when nothing matches; without this check a missing stopAll would let
    // the comparison below pass.
    ASSERT_GE(stop, 0);
    EXPECT_GT(int(t.sounds().events.lastIndexOf("play:RunFasterSound")), stop);
}

TEST_F(RunIntake, GPSReadyOnAnEndedRunOnlyRemovesTheTestPanel) {
    fix(kLat, kLon, 12, 2.5, 100);
    fix(kLat, kLon, 12, 2.5, 100);
    game->initGameOver("stopgame");
    ASSERT_EQ(menu->state(), "nostop");
    // Ending the run does not stop the GPS test, which still passes after 9 s and reports to a
    // finished run.
    t.advance(9000);  // the test passes now
    auto p = probe();
    EXPECT_EQ(p.gpsTest()->parent(), nullptr);
    EXPECT_EQ(p.map(), nullptr);
    // A normal hand-over switches the menu to "withstop"; here the state set by the end has to
    // survive.
    EXPECT_EQ(menu->state(), "nostop");
    fix(kLat, kLon, 10);
    // The fix is a good one, yet the start keeps its unset 0 because a finished run takes no
    // fixes.
    EXPECT_EQ(p.startLat(), 0);
}
