// The run's authored symbols carry the children and frame labels the run screen drives.
#include <cmath>
#include <numbers>

#include "platform/map/map_view.h"
#include "platform/timeline/library.h"
#include "run/level_table.h"
#include "run/run_fixture.h"

using namespace quorvel;

// Checks the authored symbols themselves, mostly without a run: parts are looked up by name and
// frames by label, the same handles the code drives them with, so renaming one in the artwork
// shows up here.
class RunAssets : public quorvel::test::GameFixture {
protected:
    // A failed check is only recorded and the pointer still returned, possibly null, so a missing
    // symbol is reported by name before a caller uses the result.
    std::shared_ptr<qv::MovieClip> clip(const QString& name) {
        auto c = std::dynamic_pointer_cast<qv::MovieClip>(qv::rt().library().instantiate(name));
        EXPECT_TRUE(c && c->symbol()) << name.toStdString();
        return c;
    }
    // Frames count from 1, so a result above 0 means that the label exists. The ASSERT guards the
    // loop against a null clip.
    static void expectLabels(qv::MovieClip* c, std::initializer_list<const char*> labels) {
        ASSERT_NE(c, nullptr);
        for (const char* l : labels) EXPECT_GT(c->frameOfLabel(l), 0) << l;
    }
};

TEST_F(RunAssets, RunScreenAndMarkersHaveTheirNamedParts) {
    ASSERT_TRUE(qv::rt().library().hasSymbol("GameController"));
    qv::MovieClip screen("GameController");
    for (const char* n : {"mapContainer_mc", "status_txt", "timeLimitText_gfx", "mapTouchBlock_mc",
                          "signalWarningScreen_mc", "zoom_btn"})
        EXPECT_NE(screen.childByName(n), nullptr) << n;
    EXPECT_TRUE(screen.child<qv::MovieClip>("mapTouchBlock_mc")->blocker());
    EXPECT_FALSE(screen.childByName("status_txt")->visible()) << "the fix read-out is for the record, not the player";
    expectLabels(screen.child<qv::MovieClip>("zoom_btn"), {"zoomin", "zoomout"});
    // A higher index lies further to the front, so the zoom button stays above the block that
    // catches touches meant for the map.
    EXPECT_GT(screen.childIndex(screen.childByName("zoom_btn")),
              screen.childIndex(screen.childByName("mapTouchBlock_mc")));

    auto flag = clip("PoiMarkerCircle");
    expectLabels(flag.get(), {"level1flag", "level2flag", "level3flag", "level4flag", "level5flag", "dark", "light"});
    // Every frame has the same size, so markers stay centred whatever frame they show.
    const QSizeF size = flag->boundsIn(flag.get()).size();
    for (const char* l : {"level3flag", "dark", "light"}) {
        flag->gotoAndStop(QString(l));
        EXPECT_EQ(flag->boundsIn(flag.get()).size(), size) << l;
    }

    auto radar = clip("Radar");
    for (const char* n : {"innerPoints_txt", "middlePoints_txt", "checkPoints_txt", "radarCheckPointCircle_mc",
                          "run_mc", "radarInner_mc", "radarMiddle_mc"})
        EXPECT_NE(radar->childByName(n), nullptr) << n;
    auto* circle = radar->child<qv::MovieClip>("radarCheckPointCircle_mc");
    expectLabels(circle, {"play", "finish"});
    // The children differ from frame to frame, so the clip has to stand on the label before its
    // texts can be found.
    circle->gotoAndPlay("play");
    EXPECT_NE(circle->childByName("level_txt"), nullptr);
    EXPECT_NE(circle->childByName("meters_txt"), nullptr);
    circle->gotoAndPlay("finish");
    EXPECT_NE(circle->childByName("levelCompleted_txt"), nullptr);
    expectLabels(radar->child<qv::MovieClip>("run_mc"), {"end"});
    expectLabels(radar->child<qv::MovieClip>("radarInner_mc"), {"play"});

    // Nothing more is needed from these three: the check inside clip() is the test.
    for (const char* n : {"PointsCircle", "PoiTarvolin", "PoiBonusItem"}) clip(n);
}

TEST_F(RunAssets, RadarRingsAndRunPromptRestUntilTheRunMovesThem) {
    auto radar = clip("Radar");
    t.stage().addChild(radar);
    // Five seconds on the stage would carry a freely playing ring well beyond its first frame.
    t.advance(5000);
    EXPECT_EQ(radar->child<qv::MovieClip>("radarInner_mc")->currentFrame(), 1);
    EXPECT_EQ(radar->child<qv::MovieClip>("radarMiddle_mc")->currentFrame(), 1);
    EXPECT_NE(radar->child<qv::MovieClip>("run_mc")->currentLabel(), "end");
    auto* inner = radar->child<qv::MovieClip>("radarInner_mc");
    inner->gotoAndPlay("play");
    t.advance(10000);
    EXPECT_NE(inner->currentFrame(), 1) << "a played ring never comes back to frame 1";
}

namespace {
// The point due north of (lat, lon) at km along the ground, found with the run's own distance.
double latitudeNorthBy(double lat, double lon, double km) {
    // Halves the interval between the start and one degree further north, about 111 km, so km has
    // to be smaller than that. It relies on the distance growing steadily with latitude; 60
    // halvings go beyond what a double can resolve.
    double lo = lat, hi = lat + 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (quorvel::greatCircleKm(lat, lon, mid, lon) < km ? lo : hi) = mid;
    }
    return lo;
}
}  // namespace

// On the map at each level's zoom, the rings lie where the run scores them (a third, two thirds
// and all of the level's distance) and the point labels stay off the four compass lines, where
// the bonus star lies and runs along streets go.
TEST_F(RunAssets, RadarRingsLieAtTheScoringDistances) {
    const double lat = 41.3833, lon = 2.1393;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const LevelRow& row = LevelTable::row(level);
        qv::MapView map("", "");
        // The symbol has a fixed size in pixels while the distances differ per level, so ring and
        // distance agree only at that level's own zoom.
        map.setCenter(qv::LatLng::make(lat, lon), row.zoom);
        auto radar = clip("Radar");
        map.addShape(std::make_shared<qv::ImageMarker>(qv::LatLng::make(lat, lon), radar));
        const QPointF start = map.pixelOf(qv::LatLng::make(lat, lon));
        const QRectF box = radar->boundsIn(&map);
        // A marker box off centre would shift all rings away from the start, so this is settled
        // before they are measured.
        EXPECT_NEAR(box.center().x(), start.x(), 0.5);
        EXPECT_NEAR(box.center().y(), start.y(), 0.5);
        const std::pair<const char*, double> rings[] = {
            {"radarInner_mc", row.innerKm}, {"radarMiddle_mc", row.middleKm}, {"radarOuter_gfx", row.checkKm}};
        for (auto [name, km] : rings) {
            // Screen y grows downwards, so the point to the north has the smaller y and the
            // difference is the scoring radius in pixels.
            const double scoresAt = start.y() - map.pixelOf(qv::LatLng::make(latitudeNorthBy(lat, lon, km), lon)).y();
            ASSERT_NE(radar->childByName(name), nullptr) << name;
            const QRectF ring = radar->childByName(name)->boundsIn(&map);
            // Half the width less 4 pixels is compared, with 3 pixels of slack: for a scoring
            // radius of 100, ring widths from 202 to 214 pass.
            EXPECT_NEAR(ring.width() / 2 - 4, scoresAt, 3) << name;
            EXPECT_NEAR(ring.center().x(), start.x(), 0.5) << name;
        }
        for (const char* name : {"innerPoints_txt", "middlePoints_txt", "checkPoints_txt"}) {
            const QPointF at = radar->childByName(name)->boundsIn(&map).center() - start;
            // Folds all four quadrants into 0 to 90 degrees, adding 360 first because atan2 can be
            // negative: -135 becomes 225 and then 45. A label on any compass line gives a value
            // near 0 or 90, so 20 to 70 keeps it 20 degrees clear of each.
            const double deg = std::fmod(std::atan2(at.y(), at.x()) * 180 / std::numbers::pi + 360, 90);
            EXPECT_GT(deg, 20) << name;
            EXPECT_LT(deg, 70) << name;
        }
    }
}
