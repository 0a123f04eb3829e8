// The end of a run: initGameOver for every reason, the map snapshot, the result screens and
// killGame.
#include <QImage>

#include "run/level_table.h"
#include "run/run_fixture.h"
#include "tools/lib/tile_server.h"

using namespace quorvel;
using namespace quorvel::test;

class RunEnd : public RunFixture {
protected:
    // Level 1 under way: a breadcrumb, the runner, the line and the star on the map.
    void runALittle() {
        passGpsTest();
        // These five values are queued before startLevelAt() because the star is placed from them
        // when the level starts; queued later they would miss this star.
        t.random().push(0.2);
        t.random().push(0.9);
        t.random().push(0.7);
        t.random().push(0.0);
        t.random().push(0.6);  // star north of the start
        startLevelAt(kLat, kLon);
        // Each move after the first leaves a breadcrumb where the runner stood before it, so it
        // takes at least two moves to get one on the map.
        move(kLat - 0.0001, kLon - 0.0001);
        move(kLat - 0.0002, kLon - 0.0002);  // breadcrumb at the first position
        move(kLat - 0.00025, kLon - 0.00035);
    }
};

TEST_F(RunEnd, EveryReasonEndsOnItsResultScreen) {
    struct Case {
        const char* reason;
        const char* text;
    };
    const Case cases[] = {{"timeover", "YOU RAN OUT OF TIME"},
                          {"tooslow", "DISQUALIFIED FOR BEING TOO SLOW"},
                          {"toofast", "DISQUALIFIED FOR BEING TOO FAST"},
                          {"stopgame", "YOU DECIDED TO STOP THE GAME"},
                          {"youwin", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        freshRun();
        // The pass before left the menu on "nostop"; without this reset the state check below
        // would hold even if the end never touched the menu.
        menu->showState("withstop");
        for (double u : {0.2, 0.9, 0.7, 0.0, 0.6}) t.random().push(u);  // star 0.00045 degrees north
        startLevelAt(kLat, kLon);
        // 0.00045 degrees of latitude is about 0.05004 km, just past level 1's inner ring at 0.05
        // km and short of the middle ring at 0.1 km, hence a score of 10.
        move(kLat + 0.00045, kLon);  // 10 points and the star
        // Cleared so that event 0 below is the first sound call made by the end itself.
        t.sounds().events.clear();
        const std::size_t listeners = src().subscriberCount();
        game->initGameOver(c.reason);
        auto p = probe();
        EXPECT_TRUE(game->gameFinished);
        EXPECT_EQ(t.sounds().events.value(0), "stopAll");
        EXPECT_EQ(src().subscriberCount(), listeners - 1);
        EXPECT_FALSE(p.countdown()->ticking());
        EXPECT_EQ(menu->state(), "nostop");
        // A case without text is the win, which has a screen class of its own; both kinds convert
        // to ResultScreen, so the shared checks below serve either.
        ResultScreen* screen = c.text ? static_cast<ResultScreen*>(p.gameOver()) : p.winGame();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(c.text ? (void*)p.winGame() : (void*)p.gameOver(), nullptr);
        EXPECT_EQ(screen->parent(), game.get());
        EXPECT_EQ(game->childAt(game->numChildren() - 1).get(), screen);
        EXPECT_EQ(screen->x(), 0);
        EXPECT_EQ(screen->levels, 1);
        EXPECT_EQ(screen->score, 10);
        EXPECT_EQ(screen->stars, 1);
        EXPECT_EQ(screen->user, "runner7");
        EXPECT_FALSE(screen->mapPicByteArray.isEmpty());
        if (c.text) {
            EXPECT_EQ(p.gameOver()->gameOverReason, c.reason);
            EXPECT_EQ(textOf(p.gameOver(), "gameOverText_mc.reason_txt"), c.text);
        }
    }
}

TEST_F(RunEnd, SnapshotIsA480JpegWithOnlyTheTrail) {
    runALittle();
    auto p = probe();
    qv::ImageMarker* crumb = p.poi5();
    ASSERT_NE(crumb, p.poi2());
    // Both pixels are taken while the run is still on, since the end takes the runner off the map.
    // The view is not zoomed, so the end leaves it alone and the positions hold for the picture.
    const QPointF crumbPx = p.map()->pixelOf(crumb->position());
    const QPointF runnerPx = p.map()->pixelOf(p.poi2()->position());
    game->initGameOver("timeover");
    p = probe();
    for (auto* gone :
         std::initializer_list<qv::MapShape*>{p.poi(), p.poi2(), p.poi3(), p.poi4(), p.myOL(), p.poiRectangle()})
        EXPECT_FALSE(p.map()->contains(gone));
    EXPECT_TRUE(p.map()->contains(crumb));
    EXPECT_FALSE(p.zoomButton()->visible());

    // The picture's format is the snapshot's own test; here: what the run left on it.
    const QImage image = QImage::fromData(p.gameOver()->mapPicByteArray, "JPEG");
    ASSERT_EQ(image.size(), QSize(480, 480));
    // The dark breadcrumb stands out; the runner's place shows no orange runner any more.
    const QColor atCrumb = image.pixelColor(crumbPx.toPoint());
    // JPEG shifts colours slightly, so this is a bound and not an exact colour: a sum under 250
    // out of 765 is dark.
    EXPECT_LT(atCrumb.red() + atCrumb.green() + atCrumb.blue(), 250) << "breadcrumb missing from the picture";
    const QColor atRunner = image.pixelColor(runnerPx.toPoint());
    EXPECT_FALSE(atRunner.red() > 200 && atRunner.green() < 160 && atRunner.blue() < 90)
        << "runner left on the picture";
}

TEST_F(RunEnd, EndingWhileZoomedReturnsTheViewToTheStart) {
    runALittle();
    ASSERT_TRUE(t.stage().tapObject(probe().zoomButton()));
    ASSERT_EQ(probe().map()->zoom(), 18);
    game->initGameOver("stopgame");
    auto p = probe();
    EXPECT_EQ(p.map()->zoom(), 17);
    // The runner has moved on by now, so this centre is the level's start and not the last
    // position.
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_FALSE(p.isStarZoomed());
}

// The win ends level 5 while the view is zoomed onto its star: back to level 5's start at 13.
TEST_F(RunEnd, AWinWhileZoomedReturnsTheViewToTheLastLevelsStart) {
    passGpsTest();
    double lat = kLat;
    for (int level = 1; level <= 5; ++level) {
        lat += 0.05;
        startLevelAt(lat, kLon);
        move(lat + 0.00001, kLon);
        if (level == 5) {
            ASSERT_TRUE(t.stage().tapObject(probe().zoomButton()));
            ASSERT_EQ(probe().map()->zoom(), 18);
        }
        // The distance doubles with each level: level 5 needs 16 times level 1's, 2.4 km against
        // 0.15 km. This fix completes the level, and at level 5 it wins the run without a call to
        // initGameOver() from the test.
        move(lat + kLevel1Done * double(1 << (level - 1)), kLon);
    }
    auto p = probe();
    ASSERT_NE(p.winGame(), nullptr);
    EXPECT_EQ(p.map()->zoom(), 13);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(lat, kLon));
    EXPECT_FALSE(p.isStarZoomed());
}

TEST_F(RunEnd, EndingUnzoomedKeepsTheView) {
    runALittle();
    const qv::LatLng centre = probe().map()->center();
    game->initGameOver("stopgame");
    EXPECT_EQ(probe().map()->center(), centre);
    EXPECT_EQ(probe().map()->zoom(), 17);
}

TEST_F(RunEnd, StoppedBetweenLevelsHandsOnTheNextLevel) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    // One fix past 0.15 km takes both rings and the checkpoint at once, which makes the 80 points
    // checked below.
    move(kLat + kLevel1Done, kLon);
    ASSERT_TRUE(probe().levelCompleted());
    game->initGameOver("stopgame");
    auto p = probe();
    EXPECT_EQ(p.gameOver()->levels, 2);
    EXPECT_EQ(p.gameOver()->score, 80);
    EXPECT_FALSE(p.map()->contains(p.poi3())) << "the completed level's radar is not in the picture";
}

TEST_F(RunEnd, TimeOverComesFromTheCountdown) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    move(kLat + 0.0001, kLon);
    t.advance(119000);
    EXPECT_FALSE(game->gameFinished);
    // Level 1 allows 120 s: after 119 s the run goes on, and 1.5 s more takes it past the limit
    // with no fix arriving in between.
    t.advance(1500);
    ASSERT_TRUE(game->gameFinished);
    ASSERT_NE(probe().gameOver(), nullptr);
    EXPECT_EQ(probe().gameOver()->gameOverReason, "timeover");
}

TEST_F(RunEnd, ASecondEndReplacesOnlyTheSameKind) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    game->initGameOver("stopgame");
    auto* first = probe().gameOver();
    game->initGameOver("timeover");
    auto p = probe();
    EXPECT_NE(p.gameOver(), first);
    EXPECT_EQ(p.gameOver()->gameOverReason, "timeover");
    int lost = 0;
    // The cast gives null for any other child, so each lost-run screen adds 1. A total of 1 shows
    // that the first screen was taken off, not just covered.
    for (const auto& c : game->children()) lost += dynamic_cast<GameOverController*>(c.get()) != nullptr;
    EXPECT_EQ(lost, 1);
}

TEST_F(RunEnd, KillGameDuringTheTestStopsItWithoutAResult) {
    ASSERT_EQ(src().requestedUpdateInterval(), 2000);
    game->killGame();
    auto p = probe();
    EXPECT_TRUE(game->gameFinished);
    EXPECT_EQ(src().requestedUpdateInterval(), 4000);
    EXPECT_EQ(p.gameOver(), nullptr);
    EXPECT_EQ(p.winGame(), nullptr);
    // Two good fixes and a 9 s wait are enough for a running test to pass, so a map after this
    // would mean the test was still alive.
    fix(kLat, kLon, 10, 2.5, 100);
    fix(kLat, kLon, 10, 2.5, 100);
    t.advance(9000);
    EXPECT_EQ(probe().map(), nullptr) << "the stopped test never hands over";
}

TEST_F(RunEnd, KillGameDuringTheRunShowsNothing) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    move(kLat + 0.0001, kLon);
    const std::size_t listeners = src().subscriberCount();
    game->killGame();
    auto p = probe();
    EXPECT_EQ(src().requestedUpdateInterval(), 4000);
    EXPECT_EQ(src().subscriberCount(), listeners - 1);
    EXPECT_FALSE(p.countdown()->ticking());
    EXPECT_EQ(p.gameOver(), nullptr);
    EXPECT_EQ(p.winGame(), nullptr);
    // killGame() leaves the menu as it was, where initGameOver() would have switched it to
    // "nostop".
    EXPECT_EQ(menu->state(), "withstop");
    // 200 s is well past level 1's 120 s limit, so a clock left running would have ended the run
    // by now.
    t.advance(200000);
    EXPECT_EQ(probe().gameOver(), nullptr) << "no time over after a kill";
}

TEST_F(RunEnd, KillGameAfterTheEndStopsTheResultScreen) {
    passGpsTest();
    startLevelAt(kLat, kLon);
    game->initGameOver("stopgame");
    // Set away from 4000 by hand, so that finding 4000 below proves killGame() itself puts the
    // interval back.
    src().setRequestedUpdateInterval(2000);
    game->killGame();
    EXPECT_TRUE(probe().gameOver()->killed());
    EXPECT_EQ(src().requestedUpdateInterval(), 4000);
    int results = 0;
    for (const auto& c : game->children()) results += dynamic_cast<ResultScreen*>(c.get()) != nullptr;
    EXPECT_EQ(results, 1);
}

TEST_F(RunEnd, SnapshotOverStreetTilesShowsTheTrail) {
    quorvel::LocalTileServer tiles;
    ASSERT_TRUE(tiles.listen());
    // The address must be in the settings before runALittle(), since the map first appears there,
    // at the hand-over from the GPS test.
    t.settings().set("mapTileAddress", tiles.tileTemplate());
    t.settings().set("mapServiceKey", "k");
    runALittle();
    ASSERT_TRUE(t.waitNetworkIdle());
    t.advance(100);
    ASSERT_GT(probe().map()->tilesLoaded(), 0);
    const QPointF crumbPx = probe().map()->pixelOf(probe().poi5()->position());
    game->initGameOver("stopgame");
    const QImage image = QImage::fromData(probe().gameOver()->mapPicByteArray, "JPEG");
    ASSERT_EQ(image.size(), QSize(480, 480));
    const QColor atCrumb = image.pixelColor(crumbPx.toPoint());
    EXPECT_LT(atCrumb.red() + atCrumb.green() + atCrumb.blue(), 250) << "breadcrumb lost on the street tiles";
    // The picture is the street map, not a blank: its pixels vary.
    int distinct = 0;
    // Starts as an invalid colour, so the first sample counts as a change. The loop takes 60
    // samples along row 100 and counts changes between neighbours, not different colours: A, A, B,
    // A gives 3.
    QColor last;
    for (int x = 0; x < 480; x += 8)
        if (image.pixelColor(x, 100) != last) {
            last = image.pixelColor(x, 100);
            ++distinct;
        }
    EXPECT_GT(distinct, 5);
}
