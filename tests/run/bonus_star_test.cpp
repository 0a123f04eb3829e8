// The bonus star: placement from the five draws, collection, the zoom button and its switch-off.
#include "run/bonus_star_area.h"
#include "run/level_table.h"
#include "run/run_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

// Plays levels through RunFixture and reads the game's state through probe() to follow the bonus
// star from placement to collection. Order matters: the five draws are queued first, startLevelAt
// uses them to place the square and its icon, the first movement fix puts both on the map and
// shows the zoom button, and a fix inside the square collects the star unless it also completes
// the level.
class RunStar : public RunFixture {
protected:
    void SetUp() override { passGpsTest(); }
    // The values are queued in the order in which the level start takes them, so this has to run
    // before startLevelAt; another order would place the star elsewhere.
    void draws(const BonusStarArea::Draws& u) {
        for (double v : {u.westOrEast, u.longitudeOffset, u.southOrNorth, u.latitudeOffset, u.parallelOrMeridian})
            t.random().push(v);
    }
    // Level 1 with its star due north of the start at the nearest distance.
    static constexpr BonusStarArea::Draws kNorth{0.2, 0.9, 0.7, 0.0, 0.6};
    void startWithStarNorth() {
        draws(kNorth);
        startLevelAt(kLat, kLon);
    }
    // The square that level 1 started at the worked example's start has with those draws.
    static BonusStarArea northArea() { return BonusStarArea::place(kLat, kLon, 1, kNorth); }
    // The centre of this level's star, where its icon stands on the map.
    qv::LatLng starCentre() { return probe().poi4()->position(); }
    // The icon's position is rounded to the map's six decimals, an error far smaller than the half
    // side of 0.0002995, so the runner still lands inside the square.
    void moveToStar() { move(starCentre().lat, starCentre().lng); }
    bool tap(qv::DisplayObject* obj) { return t.stage().tapObject(obj); }
};

TEST_F(RunStar, EachLevelsSquareComesFromItsStartAndFiveFreshDraws) {
    struct Case {
        const char* what;
        BonusStarArea::Draws u;
    };
    const Case cases[] = {
        {"north at the near end", {0.7, 0.3, 0.5, 0.0, 0.5}},
        {"west on the parallel", {0.1, 0.25, 0.9, 0.9, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Level 1 at the start, then level 2 elsewhere: each placement takes the level's factor.
        double lat = kLat;
        for (int level = 1; level <= 2; ++level) {
            SCOPED_TRACE(level);
            draws(c.u);
            startLevelAt(lat, kLon);
            ASSERT_EQ(probe().level(), level);
            // The expected square is worked out anew for each level, from that level's own start
            // and factor, so a placement that kept level 1's values would show up at level 2.
            const BonusStarArea a = BonusStarArea::place(lat, kLon, LevelTable::row(level).starOffsetFactor, c.u);
            auto p = probe();
            ASSERT_NE(p.poiRectangle(), nullptr);
            EXPECT_EQ(p.poiRectangle()->style().fillAlpha, 0);
            EXPECT_EQ(p.poiRectangle()->style().borderWidth, 0);
            EXPECT_EQ(p.poiRectangle()->style().borderAlpha, 0);
            // The corners are north-west and south-east. Both sides go through LatLng::make, so
            // they are rounded alike and can be compared exactly.
            EXPECT_EQ(p.poiRectangle()->cornerA(), qv::LatLng::make(a.north, a.west));
            EXPECT_EQ(p.poiRectangle()->cornerB(), qv::LatLng::make(a.south, a.east));
            EXPECT_EQ(p.poi4()->position(), qv::LatLng::make(a.centreLatitude(), a.centreLongitude()));
            EXPECT_FALSE(p.map()->contains(p.poiRectangle())) << "not before the first movement fix";
            EXPECT_FALSE(p.map()->contains(p.poi4()));
            EXPECT_EQ(p.zoomButton()->currentLabel(), "zoomin");
            EXPECT_FALSE(p.zoomButton()->visible());
            move(lat + kLevel1Done * level, kLon);  // completes the level
            lat += 0.01;
        }
        // The next case expects to begin at level 1 again.
        freshRun();
    }
}

TEST_F(RunStar, FirstMovementFixShowsTheStarAndTheZoomButton) {
    startWithStarNorth();
    // The square's south edge lies 0.0001505 north of the start, so a fix at 0.0001 shows the star
    // without collecting it.
    move(kLat + 0.0001, kLon);
    auto p = probe();
    EXPECT_TRUE(p.zoomButton()->visible());
    EXPECT_TRUE(p.zoomButton()->hasTapHandler());
    // At every movement fix: square above the new line (overlays), icon above the new runner and
    // breadcrumb (markers).
    for (int fix = 1; fix <= 3; ++fix) {
        SCOPED_TRACE(fix);
        if (fix > 1) move(kLat - 0.0001 * fix, kLon);  // away from the star
        p = probe();
        ASSERT_TRUE(p.map()->contains(p.poiRectangle()));
        ASSERT_TRUE(p.map()->contains(p.poi4()));
        const auto shapes = p.map()->shapes();
        // The last shape in the list lies on top.
        EXPECT_EQ(shapes.back().get(), p.poi4());
        // Overlays come before markers in the list, so the shape just ahead of the first marker is
        // the topmost overlay. The check that follows keeps the step back from leaving the list.
        auto overlayEnd =
            std::find_if(shapes.begin(), shapes.end(), [](auto& s) { return dynamic_cast<qv::ImageMarker*>(s.get()); });
        ASSERT_NE(overlayEnd, shapes.begin());
        EXPECT_EQ((overlayEnd - 1)->get(), p.poiRectangle());
    }
}

TEST_F(RunStar, TheRunnerIsTestedAsTheSourceGaveHimNotRounded) {
    // On the west edge collects; a hair west of it (the same place once rounded to the map's
    // six decimals) does not.
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "just outside" : "on the edge");
        startWithStarNorth();
        const BonusStarArea a = northArea();
        // One double step at this longitude is about 4e-16 degrees, which is lost as soon as the
        // position is rounded.
        const double lon = outside ? std::nextafter(a.west, -1.0) : a.west;
        move(a.centreLatitude(), lon);
        auto p = probe();
        EXPECT_EQ(p.bonusItemCollected(), !outside);
        EXPECT_EQ(p.star() != nullptr, !outside);
        EXPECT_EQ(p.scoreBar()->stars, outside ? 0 : 1);
        freshRun();
    }
}

TEST_F(RunStar, CollectingPlaysTheStarAndCountsIt) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    // Collecting while zoomed in means that the collection also has to undo the zoom, which the
    // checks on zoom, centre, poi3 and touchBlock confirm.
    ASSERT_TRUE(tap(probe().zoomButton()));  // look at it first
    ASSERT_TRUE(probe().isStarZoomed());
    moveToStar();
    auto p = probe();
    EXPECT_TRUE(p.bonusItemCollected());
    EXPECT_EQ(p.scoreBar()->stars, 1);
    EXPECT_FALSE(p.map()->contains(p.poiRectangle()));
    EXPECT_FALSE(p.map()->contains(p.poi4()));
    EXPECT_FALSE(p.zoomButton()->visible());
    EXPECT_FALSE(p.zoomButton()->hasTapHandler());
    EXPECT_FALSE(p.isStarZoomed());
    EXPECT_EQ(p.map()->zoom(), 17);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_TRUE(p.poi3()->visible());
    EXPECT_TRUE(p.touchBlock()->visible());
    ASSERT_NE(p.star(), nullptr);
    EXPECT_EQ(p.star()->parent(), game.get());
    // The last child is drawn on top, so the clip covers the rest of the game.
    EXPECT_EQ(game->childAt(game->numChildren() - 1).get(), p.star());
    EXPECT_EQ(plays("StarSound"), 0);
    // The sound does not start with the collection itself but within the next 300 ms.
    t.advance(300);
    EXPECT_EQ(plays("StarSound"), 1);
    t.advance(6000);
    EXPECT_EQ(p.star()->currentFrame(), 110);
    EXPECT_FALSE(p.star()->isPlaying());
    // Later fixes of the level leave the star alone.
    move(kLat + 0.0002, kLon);
    // The fix at 0.0002 lies inside the square, which starts at 0.0001505, so an unchanged count
    // shows that one star cannot be collected twice.
    EXPECT_FALSE(probe().zoomButton()->visible());
    EXPECT_EQ(probe().scoreBar()->stars, 1);
}

TEST_F(RunStar, TheNextLevelsStarReplacesTheEarlierClip) {
    startWithStarNorth();
    moveToStar();
    auto* first = probe().star();
    ASSERT_NE(first, nullptr);
    move(kLat + kLevel1Done, kLon);  // level 1 done
    ASSERT_EQ(probe().level(), 2);
    EXPECT_FALSE(probe().bonusItemCollected());
    draws(kNorth);
    startLevelAt(kLat + 0.01, kLon);
    // Level 2 has its own start and factor, so the target is read from the icon; northArea() holds
    // for level 1 alone.
    moveToStar();
    EXPECT_EQ(probe().scoreBar()->stars, 2);
    EXPECT_NE(probe().star(), first);
    int stars = 0;
    // Each comparison adds 1 for a Star and 0 for another child, so a leftover clip would make the
    // sum 2.
    for (const auto& c : game->children()) stars += dynamic_cast<Star*>(c.get()) != nullptr;
    EXPECT_EQ(stars, 1);
}

TEST_F(RunStar, ACompletionInsideTheSquareDoesNotCollect) {
    // East on the parallel, far enough out that the square reaches past level 1's distance.
    const double u2 = (0.0016 - 0.001198) / (0.00165 - 0.001198);
    // The second draw is about 0.889, which puts the centre 0.0016 east of the start and the
    // square's edges at 0.0013005 and 0.0018995.
    const BonusStarArea::Draws u{0.9, u2, 0.5, 0.5, 0.1};
    draws(u);
    startLevelAt(kLat, kLon);
    const BonusStarArea a = BonusStarArea::place(kLat, kLon, 1, u);
    const double lon = a.east - 0.00003;
    // The two assertions confirm that the point completes the level and lies in the square, so the
    // test really decides which of the two comes first.
    ASSERT_GE(greatCircleKm(kLat, kLon, kLat, qv::LatLng::make(kLat, lon).lng), 0.15);
    ASSERT_TRUE(a.contains(kLat, lon));
    move(kLat, lon);
    auto p = probe();
    EXPECT_EQ(p.level(), 2);
    EXPECT_FALSE(p.bonusItemCollected());
    EXPECT_EQ(p.scoreBar()->stars, 0);
    EXPECT_EQ(p.star(), nullptr);
}

TEST_F(RunStar, ZoomInAndOut) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    auto p = probe();
    auto* btn = p.zoomButton();
    ASSERT_TRUE(tap(btn));
    EXPECT_EQ(btn->currentLabel(), "zoomout");
    EXPECT_EQ(p.map()->zoom(), 18);
    const BonusStarArea a = northArea();
    // The tolerance covers the rounding of the map centre to six decimals.
    EXPECT_NEAR(p.map()->center().lat, a.centreLatitude(), 1.5e-6);
    EXPECT_NEAR(p.map()->center().lng, a.centreLongitude(), 1.5e-6);
    EXPECT_FALSE(p.poi3()->visible());
    // The square is on the map at alpha 0 until the zoom makes it visible.
    EXPECT_EQ(p.poiRectangle()->style().fillAlpha, 0.5);
    EXPECT_FALSE(p.touchBlock()->visible());
    EXPECT_TRUE(p.isStarZoomed());

    ASSERT_TRUE(tap(btn));
    EXPECT_EQ(btn->currentLabel(), "zoomin");
    EXPECT_EQ(p.map()->zoom(), 17);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_TRUE(p.poi3()->visible());
    EXPECT_EQ(p.poiRectangle()->style().fillAlpha, 0);
    EXPECT_TRUE(p.touchBlock()->visible());
    EXPECT_FALSE(p.isStarZoomed());

    // A third tap shows that the button keeps switching and that zooming out leaves its handler in
    // place.
    ASSERT_TRUE(tap(btn));
    EXPECT_TRUE(probe().isStarZoomed()) << "the first tap of the next round zooms in again";
}

TEST_F(RunStar, DisableStarSwitchesTheZoomOffButTheStarCanStillBeCollected) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    auto p = probe();
    ASSERT_TRUE(tap(p.zoomButton()));
    // The star is switched off while zoomed in, so disableStar has to restore the normal view as
    // well as hide the button.
    game->disableStar();
    EXPECT_FALSE(p.zoomButton()->visible());
    EXPECT_FALSE(p.zoomButton()->hasTapHandler());
    EXPECT_EQ(p.map()->zoom(), 17);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_TRUE(p.poi3()->visible());
    EXPECT_EQ(p.poiRectangle()->style().fillAlpha, 0);
    EXPECT_TRUE(p.touchBlock()->visible());
    EXPECT_FALSE(p.isStarZoomed());
    EXPECT_TRUE(p.isStarDisabled());

    // A movement fix would normally show the button, and this one lies south of the start, away
    // from the star.
    move(kLat - 0.0002, kLon);
    EXPECT_FALSE(p.zoomButton()->visible()) << "off for the rest of the level";
    EXPECT_TRUE(p.map()->contains(p.poiRectangle()));
    moveToStar();
    EXPECT_TRUE(probe().bonusItemCollected());
    EXPECT_EQ(probe().scoreBar()->stars, 1);
    // Off for the rest of this level only: the next level has its zoom back.
    move(kLat - kLevel1Done, kLon);
    ASSERT_EQ(probe().level(), 2);
    EXPECT_FALSE(probe().isStarDisabled());
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    EXPECT_TRUE(probe().zoomButton()->visible());
    EXPECT_TRUE(tap(probe().zoomButton()));
    EXPECT_EQ(probe().map()->zoom(), 18);
}

TEST_F(RunStar, CountdownSwitchesTheZoomOffAtTwentyFiveSecondsLeft) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(probe().zoomButton()->visible());
    // Level 1 lasts 120 seconds: after 94 about 26 remain, and another 1.5 seconds take the
    // countdown past 25.
    t.advance(120000 - 26000);
    EXPECT_FALSE(probe().isStarDisabled());
    t.advance(1500);
    EXPECT_TRUE(probe().isStarDisabled());
    EXPECT_FALSE(probe().zoomButton()->visible());
}

TEST_F(RunStar, ALevelCompletedWhileZoomedReturnsToTheNextLevelsZoom) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(tap(probe().zoomButton()));
    move(kLat - kLevel1Done, kLon);  // away from the star, level done
    auto p = probe();
    EXPECT_EQ(p.level(), 2);
    // Zoom 16 belongs to level 2; a plain zoom-out would have gone back to level 1's 17.
    EXPECT_EQ(p.map()->zoom(), 16);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_TRUE(p.poi3()->visible());
    EXPECT_TRUE(p.touchBlock()->visible());
    EXPECT_FALSE(p.isStarZoomed());
    startWithStarNorth();
    // The label has to be back at "zoomin" although the last level ended zoomed in, or the first
    // tap would start from the wrong state.
    EXPECT_EQ(probe().zoomButton()->currentLabel(), "zoomin");
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(tap(probe().zoomButton()));
    EXPECT_TRUE(probe().isStarZoomed());
}
