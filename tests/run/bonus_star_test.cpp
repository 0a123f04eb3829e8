// The bonus star: placement from the five draws, collection, the zoom button and its switch-off.
#include "run/level_table.h"
#include "run/run_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

class RunStar : public RunFixture {
protected:
    void SetUp() override { passGpsTest(); }
    void draws(std::initializer_list<double> u) {
        for (double v : u) t.random().push(v);
    }
    // Level 1 with its star due north of the start at the nearest distance.
    void startWithStarNorth() {
        draws({0.2, 0.9, 0.7, 0.0, 0.6});
        startLevelAt(kLat, kLon);
    }
    bool tap(qv::DisplayObject* obj) { return t.stage().tapObject(obj); }
};

TEST_F(RunStar, PlacementFollowsTheFiveDraws) {
    struct Case {
        const char* what;
        std::array<double, 5> u;
        double centreLatOffset, centreLonOffset;
    };
    const double s = LevelTable::kStarSide;
    const Case cases[] = {
        {"north at the near end", {0.7, 0.3, 0.5, 0.0, 0.5}, 0.00045, 0},
        {"south", {0.7, 0.3, 0.49, 0.5, 0.99}, -(0.00045 + (0.0008 - 0.00045) * 0.5), 0},
        {"west on the parallel", {0.1, 0.25, 0.9, 0.9, 0.2}, 0, -(0.001198 + (0.00165 - 0.001198) * 0.25)},
        {"east on the parallel", {0.5, 0.0, 0.9, 0.9, 0.0}, 0, 0.001198},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (double v : c.u) t.random().push(v);
        startLevelAt(kLat, kLon);
        auto p = probe();
        const auto& [south, north, west, east] = p.bonusItemCoordinates();
        EXPECT_NEAR(south, kLat + c.centreLatOffset - s / 2, 1e-12);
        EXPECT_NEAR(north - south, s, 1e-12);
        EXPECT_NEAR(west, kLon + c.centreLonOffset - s / 2, 1e-12);
        EXPECT_NEAR(east - west, s, 1e-12);
        EXPECT_NEAR(p.bonusItemYPos(), south + s / 2, 1e-15);
        EXPECT_NEAR(p.bonusItemXPos(), west + s / 2, 1e-15);
        ASSERT_NE(p.poiRectangle(), nullptr);
        EXPECT_EQ(p.poiRectangle()->style().fillAlpha, 0);
        EXPECT_EQ(p.poiRectangle()->style().borderWidth, 0);
        EXPECT_EQ(p.poiRectangle()->cornerA(), qv::LatLng::make(north, west));
        EXPECT_EQ(p.poiRectangle()->cornerB(), qv::LatLng::make(south, east));
        EXPECT_EQ(p.poi4()->position(), qv::LatLng::make(p.bonusItemYPos(), p.bonusItemXPos()));
        EXPECT_FALSE(p.map()->contains(p.poiRectangle())) << "not before the first movement fix";
        EXPECT_FALSE(p.map()->contains(p.poi4()));
        EXPECT_EQ(p.zoomButton()->currentLabel(), "zoomin");
        EXPECT_FALSE(p.zoomButton()->visible());
        freshRun();
    }
}

TEST_F(RunStar, TheWorkedExampleEdges) {
    draws({0.9, 0.5, 0.5, 0.0, 0.5});
    startLevelAt(kLat, kLon);
    const auto& [south, north, west, east] = probe().bonusItemCoordinates();
    EXPECT_NEAR(south - kLat, 0.0001505, 1e-12);
    EXPECT_NEAR(north - kLat, 0.0007495, 1e-12);
    EXPECT_NEAR(kLon - west, 0.0002995, 1e-12);
    EXPECT_NEAR(east - kLon, 0.0002995, 1e-12);
}

TEST_F(RunStar, FirstMovementFixShowsTheStarAndTheZoomButton) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    auto p = probe();
    EXPECT_TRUE(p.zoomButton()->visible());
    EXPECT_TRUE(p.zoomButton()->hasTapHandler());
    ASSERT_TRUE(p.map()->contains(p.poiRectangle()));
    ASSERT_TRUE(p.map()->contains(p.poi4()));
    // Square above the line (overlays), icon above the runner (markers).
    const auto shapes = p.map()->shapes();
    EXPECT_EQ(shapes.back().get(), p.poi4());
    auto overlayEnd = std::find_if(shapes.begin(), shapes.end(), [](auto& s) { return dynamic_cast<qv::ImageMarker*>(s.get()); });
    ASSERT_NE(overlayEnd, shapes.begin());
    EXPECT_EQ((overlayEnd - 1)->get(), p.poiRectangle());
}

TEST_F(RunStar, EveryEdgeOfTheSquareBelongsToIt) {
    enum Edge { West, East, South, North };
    for (Edge edge : {West, East, South, North}) {
        for (bool outside : {false, true}) {
            SCOPED_TRACE(testing::Message() << "edge " << edge << (outside ? " just outside" : " on the edge"));
            startWithStarNorth();
            auto p = probe();
            const auto [south, north, west, east] = p.bonusItemCoordinates();
            double lat = p.bonusItemYPos(), lon = p.bonusItemXPos();
            switch (edge) {
            case West: lon = outside ? std::nextafter(west, -1.0) : west; break;
            case East: lon = outside ? std::nextafter(east, 9.0) : east; break;
            case South: lat = outside ? std::nextafter(south, 0.0) : south; break;
            case North: lat = outside ? std::nextafter(north, 90.0) : north; break;
            }
            move(lat, lon);
            p = probe();
            EXPECT_EQ(p.bonusItemCollected(), !outside);
            EXPECT_EQ(p.star() != nullptr, !outside);
            freshRun();
        }
    }
}

TEST_F(RunStar, CollectingPlaysTheStarAndCountsIt) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(tap(probe().zoomButton()));  // look at it first
    ASSERT_TRUE(probe().isStarZoomed());
    move(probe().bonusItemYPos(), probe().bonusItemXPos());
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
    EXPECT_EQ(game->childAt(game->numChildren() - 1).get(), p.star());
    EXPECT_EQ(plays("StarSound"), 0);
    t.advance(300);
    EXPECT_EQ(plays("StarSound"), 1);
    t.advance(6000);
    EXPECT_EQ(p.star()->currentFrame(), 110);
    EXPECT_FALSE(p.star()->isPlaying());
    // Later fixes of the level leave the star alone.
    move(kLat + 0.0002, kLon);
    EXPECT_FALSE(probe().zoomButton()->visible());
    EXPECT_EQ(probe().scoreBar()->stars, 1);
}

TEST_F(RunStar, TheNextLevelsStarReplacesTheEarlierClip) {
    startWithStarNorth();
    move(probe().bonusItemYPos(), probe().bonusItemXPos());
    auto* first = probe().star();
    ASSERT_NE(first, nullptr);
    move(kLat + kLevel1Done, kLon);  // level 1 done
    ASSERT_EQ(probe().level(), 2);
    EXPECT_FALSE(probe().bonusItemCollected());
    draws({0.2, 0.9, 0.7, 0.0, 0.6});
    startLevelAt(kLat + 0.01, kLon);
    move(probe().bonusItemYPos(), probe().bonusItemXPos());
    EXPECT_EQ(probe().scoreBar()->stars, 2);
    EXPECT_NE(probe().star(), first);
    int stars = 0;
    for (const auto& c : game->children()) stars += dynamic_cast<Star*>(c.get()) != nullptr;
    EXPECT_EQ(stars, 1);
}

TEST_F(RunStar, ACompletionInsideTheSquareDoesNotCollect) {
    // East on the parallel, far enough out that the square reaches past level 1's distance.
    const double u2 = (0.0016 - 0.001198) / (0.00165 - 0.001198);
    draws({0.9, u2, 0.5, 0.5, 0.1});
    startLevelAt(kLat, kLon);
    const auto [south, north, west, east] = probe().bonusItemCoordinates();
    const double lon = east - 0.00003;
    ASSERT_GE(greatCircleKm(kLat, kLon, kLat, qv::LatLng::make(kLat, lon).lng), 0.15);
    ASSERT_GE(lon, west);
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
    const qv::LatLng starCentre = qv::LatLng::make(p.bonusItemYPos(), p.bonusItemXPos());
    EXPECT_NEAR(p.map()->center().lat, starCentre.lat, 1.5e-6);
    EXPECT_NEAR(p.map()->center().lng, starCentre.lng, 1.5e-6);
    EXPECT_FALSE(p.poi3()->visible());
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

    ASSERT_TRUE(tap(btn));
    EXPECT_TRUE(probe().isStarZoomed()) << "the first tap of the next round zooms in again";
}

TEST_F(RunStar, DisableStarSwitchesTheZoomOffButTheStarCanStillBeCollected) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    auto p = probe();
    ASSERT_TRUE(tap(p.zoomButton()));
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

    move(kLat - 0.0002, kLon);
    EXPECT_FALSE(p.zoomButton()->visible()) << "off for the rest of the level";
    EXPECT_TRUE(p.map()->contains(p.poiRectangle()));
    move(p.bonusItemYPos(), p.bonusItemXPos());
    EXPECT_TRUE(probe().bonusItemCollected());
    EXPECT_EQ(probe().scoreBar()->stars, 1);
}

TEST_F(RunStar, CountdownSwitchesTheZoomOffAtTwentyFiveSecondsLeft) {
    startWithStarNorth();
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(probe().zoomButton()->visible());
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
    EXPECT_EQ(p.map()->zoom(), 16);
    EXPECT_EQ(p.map()->center(), qv::LatLng::make(kLat, kLon));
    EXPECT_TRUE(p.poi3()->visible());
    EXPECT_TRUE(p.touchBlock()->visible());
    EXPECT_FALSE(p.isStarZoomed());
    startWithStarNorth();
    EXPECT_EQ(probe().zoomButton()->currentLabel(), "zoomin");
    move(kLat + 0.0001, kLon);
    ASSERT_TRUE(tap(probe().zoomButton()));
    EXPECT_TRUE(probe().isStarZoomed());
}
