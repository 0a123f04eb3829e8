// Level starts, movement fixes, the countdown intro, ring scoring, completion and the win.
#include "run/level_table.h"
#include "run/run_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

// Starts every test with the GPS test already passed, so the first fix a test sends is the one
// that starts level 1. Tests drive the game with fixes and moves on a virtual clock and read the
// result back through the probe. The two helpers look into the radar and list the map's markers.
class RunLevels : public RunFixture {
protected:
    void SetUp() override { passGpsTest(); }
    // Looks the part up in the current radar on each call. A level start puts a new radar on the
    // map, so a pointer kept from an earlier level would show the wrong one.
    qv::MovieClip* radarPart(const char* name) { return probe().radar()->child<qv::MovieClip>(name); }
    // Whether the shape is on the map, by its marker's library symbol.
    std::vector<QString> markerSymbols() {
        std::vector<QString> out;
        // Keeps the map's own order, whose last entry is drawn on top, so comparing the whole list
        // also checks the stacking.
        for (const auto& s : probe().map()->shapes()) {
            auto* m = dynamic_cast<qv::ImageMarker*>(s.get());
            // Shapes that are not image markers still get an entry, so the count and the positions
            // in the list match the map.
            if (!m) {
                out.push_back("<overlay>");
                continue;
            }
            auto* clip = dynamic_cast<qv::MovieClip*>(m->object());
            // A marker without a clip, or whose clip has no symbol, is listed as a question mark
            // instead of being dropped.
            out.push_back(clip && clip->symbol() ? clip->symbol()->name : QString("?"));
        }
        return out;
    }
};

TEST_F(RunLevels, FirstAcceptedFixStartsLevelOneWhereItLies) {
    fix(kLat, kLon);
    auto p = probe();
    EXPECT_EQ(p.startLat(), kLat);
    EXPECT_EQ(p.startLong(), kLon);
    EXPECT_EQ(p.map()->zoom(), 17);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_EQ(plays("Level1Sound"), 1);
    EXPECT_EQ(textOf(p.radar(), "innerPoints_txt"), "10");
    EXPECT_EQ(textOf(p.radar(), "middlePoints_txt"), "20");
    EXPECT_EQ(textOf(p.radar(), "checkPoints_txt"), "50");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.level_txt"), "LEVEL 1");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.meters_txt"), "150 METERS");
    EXPECT_EQ(radarPart("radarCheckPointCircle_mc")->currentLabel(), "play");
    EXPECT_EQ(radarPart("radarInner_mc")->currentFrame(), 1);
    EXPECT_EQ(frameOf(p.poi5()), "level1flag");
    // Flag, start circle, then the radar on top; no runner, star or line yet.
    EXPECT_EQ(markerSymbols(), (std::vector<QString>{"PoiMarkerCircle", "PointsCircle", "Radar"}));
    EXPECT_FALSE(p.zoomButton()->visible());
    EXPECT_FALSE(p.countdown()->ticking());
    // Still false because the pause after a level start is running; it turns true about one second
    // later.
    EXPECT_FALSE(p.levelScreenDelayed());
    // The radar's rings rest on frame 1 through the pause; the checkpoint circle plays on.
    t.advance(2000);
    EXPECT_EQ(radarPart("radarInner_mc")->currentFrame(), 1);
    EXPECT_EQ(radarPart("radarMiddle_mc")->currentFrame(), 1);
    // The first movement fix is what sends this clip to its end label, so any other label shows
    // that none has been applied.
    EXPECT_NE(radarPart("run_mc")->currentLabel(), "end");
}

TEST_F(RunLevels, AFixInsideTheStartPauseIsNotApplied) {
    // The last argument is the time in milliseconds that the virtual clock runs on after the fix,
    // here 900 of the pause's roughly 1000.
    fix(kLat, kLon, 10, 2.5, 900);
    const int counted = probe().speedBar()->checkCounter;
    fix(kLat + 0.0002, kLon, 10, 2.5, 10);  // 910 ms after the start
    auto p = probe();
    EXPECT_EQ(p.poi2(), nullptr);
    EXPECT_EQ(p.myOL(), nullptr);
    // A fix during the pause is held back from the map only; the speed bar still receives it.
    EXPECT_EQ(p.speedBar()->checkCounter, counted + 1) << "the speed check counted it";
    // Brings the total to 1010 ms, just past the pause, so the next movement fix is applied.
    t.advance(100);
    EXPECT_TRUE(p.levelScreenDelayed());
    move(kLat + 0.0002, kLon);
    ASSERT_NE(probe().poi2(), nullptr);
}

TEST_F(RunLevels, BreadcrumbsFollowTheRunnerButNotOnTheFirstMovementFix) {
    startLevelAt(kLat, kLon);
    // This member points to the latest flag or breadcrumb. The flag's pointer is kept to tell
    // whether a breadcrumb has taken its place.
    auto* flag = probe().poi5();
    move(kLat + 0.0001, kLon);
    EXPECT_EQ(probe().poi5(), flag) << "no breadcrumb on the run's first movement fix";
    ASSERT_NE(probe().poi2(), nullptr);
    EXPECT_EQ(probe().poi2()->position(), qv::LatLng::make(kLat + 0.0001, kLon));

    move(kLat + 0.0002, kLon);
    auto p = probe();
    ASSERT_NE(p.poi5(), flag);
    // The breadcrumb marks where the runner was before this fix, not where the fix lies. That is
    // why the first movement fix has nothing to leave behind.
    EXPECT_EQ(p.poi5()->position(), qv::LatLng::make(kLat + 0.0001, kLon));
    EXPECT_EQ(frameOf(p.poi5()), "dark");
    const auto symbols = markerSymbols();
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "PoiTarvolin"), 1) << "the runner marker is replaced";
    EXPECT_EQ(p.poi2()->position(), qv::LatLng::make(kLat + 0.0002, kLon));
    EXPECT_TRUE(p.map()->contains(p.poi2()));
    EXPECT_TRUE(p.map()->contains(flag)) << "the flag stays";
}

TEST_F(RunLevels, CountdownStartsAtTheFirstMovementFixWithItsIntro) {
    startLevelAt(kLat, kLon);
    auto p = probe();
    EXPECT_FALSE(p.countdown()->ticking());
    // Read before the first movement fix, since that fix moves the caption at once and the resting
    // place could not be measured afterwards.
    const double captionRest = p.timeLimitText()->x();
    move(kLat + 0.0001, kLon);
    EXPECT_TRUE(p.countdown()->ticking());
    EXPECT_EQ(radarPart("run_mc")->currentLabel(), "end");
    EXPECT_GT(p.timeLimitText()->x(), captionRest + 10) << "the caption comes in from the right";
    // At once: big, transparent, low on the map.
    EXPECT_NEAR(p.countdown()->x(), 24, 1e-9);
    EXPECT_NEAR(p.countdown()->y(), 472, 1e-9);
    EXPECT_NEAR(p.countdown()->scaleX(), 2, 1e-9);
    // Two seconds in, the clock has faded in fully but has neither moved nor shrunk; only the
    // later part of the intro takes it to its place.
    t.advance(2000);
    EXPECT_NEAR(p.countdown()->alpha(), 1, 1e-9);
    EXPECT_NEAR(p.countdown()->x(), 24, 1e-9) << "held during the intro";
    EXPECT_NEAR(p.timeLimitText()->alpha(), 1, 1e-9);
    t.advance(2500);  // 4.5 s in all
    EXPECT_NEAR(p.countdown()->x(), 130, 1e-9);
    EXPECT_NEAR(p.countdown()->y(), 230, 1e-9);
    EXPECT_NEAR(p.countdown()->scaleX(), 1, 1e-9);
    EXPECT_NEAR(p.timeLimitText()->alpha(), 0, 1e-9);
    EXPECT_NEAR(p.timeLimitText()->x(), captionRest, 1e-9) << "the caption is back where it rests";
    // Later movement fixes start nothing again.
    const qv::Millis started = p.countdown()->startTime;
    move(kLat + 0.0002, kLon);
    // An unchanged start time proves that a second movement fix does not restart the clock and so
    // gives the runner no extra time.
    EXPECT_EQ(p.countdown()->startTime, started);
}

TEST_F(RunLevels, ALevelCompletedByItsFirstMovementFixStartsNoCountdown) {
    startLevelAt(kLat, kLon);
    move(kLat + kLevel1Done, kLon);
    auto p = probe();
    // The level number rises on completion, before the next level has a start of its own.
    EXPECT_EQ(p.level(), 2);
    EXPECT_FALSE(p.countdown()->ticking());
    // 130 is the clock's resting place; an intro would have put it at 24 straight away.
    EXPECT_NEAR(p.countdown()->x(), 130, 1e-9) << "no intro";
    // The next level's first movement fix starts it.
    startLevelAt(kLat + 0.01, kLon);
    EXPECT_FALSE(p.countdown()->ticking());
    move(kLat + 0.0101, kLon);
    EXPECT_TRUE(p.countdown()->ticking());
}

TEST_F(RunLevels, EveryLevelsFirstMovementFixPlaysTheIntroAgain) {
    startLevelAt(kLat, kLon);
    move(kLat + 0.0001, kLon);              // intro 1 starts
    move(kLat + kLevel1Done, kLon);         // level 1 done 50 ms later
    fix(kLat + 0.01, kLon, 10, 2.5, 1100);  // level 2 start and pause
    ASSERT_EQ(probe().level(), 2);
    move(kLat + 0.0101, kLon);  // intro 2 starts about 1.2 s after intro 1 and takes over
    auto* clock = probe().countdown();
    // At this point intro 1 would be about 4.75 s old and would already have brought the clock to
    // 130 at normal size. Finding it still at 24 and doubled shows that the second intro replaced
    // the first one's pending motion.
    t.advance(3550);
    EXPECT_NEAR(clock->x(), 24, 1e-9);
    EXPECT_NEAR(clock->scaleX(), 2, 1e-9);
    // Completes 4.5 s for intro 2, the full length of an intro.
    t.advance(950);
    EXPECT_NEAR(clock->x(), 130, 1e-9);
    EXPECT_NEAR(clock->scaleX(), 1, 1e-9);
}

TEST_F(RunLevels, RingsOfTheWorkedExample) {
    struct Case {
        double north;
        double points;
        double km;
        bool completes;
    };
    // Level 1 has its rings at 50, 100 and 150 m. 44.5 m reaches none, 50.1 m the inner one for
    // 10, and 150.3 m all three in a single fix for 10 + 20 + 50 = 80. The completing case stands
    // last because it leaves the run on level 2.
    const Case cases[] = {{0.0004, 0, 0.0445, false}, {0.00045, 10, 0.0501, false}, {0.00135, 80, 0.1503, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.north);
        const double before = probe().scoreBar()->score;
        const int levelBefore = probe().level();
        startLevelAt(kLat, kLon);
        move(kLat + c.north, kLon);
        auto p = probe();
        // Takes the latitude as the map's own type holds it, not the raw sum. The read-out below
        // is compared digit by digit, so a difference in the last place would fail.
        const double km = greatCircleKm(kLat, kLon, qv::LatLng::make(kLat + c.north, kLon).lat, kLon);
        EXPECT_NEAR(km, c.km, 5e-5);
        EXPECT_EQ(p.scoreBar()->score - before, c.points);
        if (c.completes) {
            EXPECT_EQ(p.level(), levelBefore + 1);
            EXPECT_EQ(p.status()->text(), "") << "a completion clears the read-out";
        } else {
            EXPECT_TRUE(p.status()->text().endsWith("\nDistance traveled: " + qv::shortestDecimal(km) + " kilometers"))
                << p.status()->text().toStdString();
            // Without a new run the level would still be open, and the next case's start fix would
            // count as movement from the old start.
            freshRun();
        }
    }
}

TEST_F(RunLevels, EachRingScoresOnce) {
    startLevelAt(kLat, kLon);
    auto* bar = probe().scoreBar();
    move(kLat + 0.00045, kLon);
    EXPECT_EQ(bar->score, 10);
    EXPECT_EQ(plays("CheckpointSound"), 1);
    move(kLat + 0.0001, kLon);  // back inside the inner ring
    // Crosses the inner ring outwards a second time, at about 51 m, and must add nothing.
    move(kLat + 0.00046, kLon);
    EXPECT_EQ(bar->score, 10);
    // About 100.2 m, just over the middle ring: 10 + 20 = 30.
    move(kLat + 0.0009, kLon);
    EXPECT_EQ(bar->score, 30);
    move(kLat + 0.0002, kLon);  // coming back undoes nothing
    EXPECT_EQ(bar->score, 30);
    EXPECT_EQ(probe().level(), 1);
    move(kLat + kLevel1Done, kLon);
    EXPECT_EQ(bar->score, 80);
    // One for the inner ring and one for the middle ring; the checkpoint circle plays the
    // completion sound instead.
    EXPECT_EQ(plays("CheckpointSound"), 2);
    EXPECT_EQ(plays("LevelCompleteSound"), 1);
}

TEST_F(RunLevels, AFixAtTheStartItselfIsZeroKilometres) {
    startLevelAt(kLat, kLon);
    move(kLat, kLon);
    // The distance must come out as exactly zero, as a rounding remainder or a NaN would show up
    // in this text.
    EXPECT_TRUE(probe().status()->text().endsWith("\nDistance traveled: 0 kilometers"));
    EXPECT_EQ(probe().scoreBar()->score, 0);
}

TEST_F(RunLevels, CompletionClearsTheLevelAndTheNextFixStartsLevelTwoThere) {
    startLevelAt(kLat, kLon);
    move(kLat + 0.0001, kLon);
    move(kLat + kLevel1Done, kLon);
    auto p = probe();
    EXPECT_TRUE(p.levelCompleted());
    // Latitude 0 stands for a level without a start, so the next accepted fix becomes the start.
    EXPECT_EQ(p.startLat(), 0);
    EXPECT_FALSE(p.map()->contains(p.poi()));
    EXPECT_FALSE(p.map()->contains(p.poi2()));
    EXPECT_FALSE(p.map()->contains(p.poi4()));
    EXPECT_FALSE(p.map()->contains(p.myOL()));
    EXPECT_FALSE(p.map()->contains(p.poiRectangle()));
    // Unlike the other pieces of the level, the radar stays on the map to show its finish, until
    // the next level starts.
    ASSERT_TRUE(p.map()->contains(p.poi3()));
    EXPECT_EQ(p.map()->shapes().back().get(), p.poi3()) << "the radar comes to the top";
    EXPECT_EQ(radarPart("radarCheckPointCircle_mc")->currentLabel(), "finish");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.levelCompleted_txt"), "LEVEL 1");
    EXPECT_TRUE(p.touchBlock()->visible());
    EXPECT_FALSE(p.zoomButton()->visible());
    EXPECT_FALSE(p.countdown()->ticking());

    fix(kLat + 0.02, kLon + 0.01);  // wherever the runner is now
    p = probe();
    EXPECT_EQ(p.level(), 2);
    EXPECT_EQ(p.startLat(), kLat + 0.02);
    EXPECT_EQ(p.map()->zoom(), 16);
    EXPECT_EQ(plays("Level2Sound"), 1);
    const auto symbols = markerSymbols();
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "Radar"), 1) << "the old radar is gone";
    EXPECT_FALSE(p.levelCompleted());
    EXPECT_EQ(frameOf(p.poi5()), "level2flag");
    EXPECT_EQ(textOf(p.radar(), "innerPoints_txt"), "30");
    EXPECT_EQ(textOf(p.radar(), "checkPoints_txt"), "150");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.meters_txt"), "300 METERS");
    EXPECT_EQ(radarPart("radarInner_mc")->currentFrame(), 1);
    // Level 2's first movement fix leaves its breadcrumb where level 1 ended, light.
    t.advance(1100);
    // The runner's last position survives the level change, so only the very first movement fix of
    // a run goes without a breadcrumb.
    move(kLat + 0.0201, kLon + 0.01);
    EXPECT_EQ(probe().poi5()->position(), qv::LatLng::make(kLat + kLevel1Done, kLon));
    EXPECT_EQ(frameOf(probe().poi5()), "light");
}

TEST_F(RunLevels, AWholeFiveLevelWinHandsOnLevelSix) {
    for (int level = 1; level <= 5; ++level) {
        const double lat = kLat + 0.05 * level;
        fix(lat, kLon, 10, 2.5, 500);  // the level's start; its own pause runs
        move(lat + 0.00001, kLon);     // inside the pause: not applied
        ASSERT_FALSE(probe().levelScreenDelayed()) << level;
        EXPECT_FALSE(probe().map()->contains(probe().poi2())) << "level " << level << " has no start pause";
        // 500 + 600 ms takes the clock past the pause, so the two moves that follow are applied.
        t.advance(600);
        move(lat + 0.00001, kLon);
        // Level lengths double from 150 m to 2400 m, so level 1's finishing offset is multiplied
        // by 1, 2, 4, 8 and 16.
        move(lat + kLevel1Done * double(1 << (level - 1)), kLon);
    }
    auto p = probe();
    ASSERT_TRUE(game->gameFinished);
    ASSERT_NE(p.winGame(), nullptr);
    EXPECT_EQ(p.gameOver(), nullptr);
    // The number rises after the fifth level too, so the win screen receives 6, one more than the
    // levels played.
    EXPECT_EQ(p.winGame()->levels, 6);
    // Each level is worth three times the one before: 80 * 121 = 9680.
    EXPECT_EQ(p.winGame()->score, 80 * (1 + 3 + 9 + 27 + 81));
    EXPECT_EQ(p.winGame()->user, "runner7");
    EXPECT_EQ(plays("LastRoundSound"), 1);
    EXPECT_EQ(plays("LevelCompleteSound"), 4) << "no completion sound for the win";
    EXPECT_EQ(menu->state(), "nostop");
    EXPECT_EQ(t.sounds().events.last(), "stopAll");
    // Only flags and breadcrumbs are left on the map.
    for (const auto& s : markerSymbols()) EXPECT_EQ(s, "PoiMarkerCircle");
    // Two applied moves in each of five levels make ten, less the run's first, which leaves no
    // breadcrumb: nine.
    EXPECT_EQ(markerSymbols().size(), 5u + 9u) << "five flags and the breadcrumbs";
    EXPECT_EQ(game->childAt(game->numChildren() - 1).get(), p.winGame());
}

TEST_F(RunLevels, LevelFiveShowsItsOwnValues) {
    for (int level = 1; level <= 4; ++level) {
        const double lat = kLat + 0.05 * level;
        startLevelAt(lat, kLon);
        // One movement fix beyond the last ring is enough to finish a level.
        move(lat + kLevel1Done * double(1 << (level - 1)), kLon);
    }
    fix(kLat + 0.3, kLon);
    auto p = probe();
    EXPECT_EQ(p.level(), 5);
    EXPECT_EQ(p.map()->zoom(), 13);
    // Level 5 plays this at its start in place of a numbered level sound.
    EXPECT_EQ(plays("LastRoundSound"), 1);
    EXPECT_EQ(textOf(p.radar(), "innerPoints_txt"), "810");
    EXPECT_EQ(textOf(p.radar(), "middlePoints_txt"), "1620");
    EXPECT_EQ(textOf(p.radar(), "checkPoints_txt"), "4050");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.level_txt"), "LEVEL 5");
    EXPECT_EQ(textOf(p.radar(), "radarCheckPointCircle_mc.meters_txt"), "2400 METERS");
}

TEST_F(RunLevels, ALongRunKeepsWorkingFixAfterFix) {
    startLevelAt(kLat, kLon);
    // Back and forth inside the inner ring for a long while: every fix leaves one breadcrumb.
    for (int i = 0; i < 600; ++i) move(kLat + 0.0001 * (i % 3), kLon + 0.0001 * (i % 2));
    EXPECT_EQ(probe().level(), 1);
    // The 599 breadcrumbs, none being left by the first move, and the flag already make 600.
    EXPECT_GE(probe().map()->shapes().size(), 600u);
}

TEST_F(RunLevels, AStartFixOnTheEquatorLeavesTheLevelWithoutAStart) {
    // The fix's latitude equals the value that means no start, so the level still counts as not
    // started once the pause is over.
    fix(0, kLon, 10, 2.5, 1100);
    EXPECT_EQ(probe().startLat(), 0);
    fix(kLat, kLon, 10, 2.5, 1100);
    auto p = probe();
    EXPECT_EQ(p.startLat(), kLat);
    EXPECT_EQ(p.map()->zoom(), 17);
    const auto symbols = markerSymbols();
    // The second start must replace the circle and radar drawn by the first, not add another pair.
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "PointsCircle"), 1);
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "Radar"), 1);
}
