// The map view's geometry, shapes, stacking, drawing and dragging (no tiles: no address given).
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "platform/display/graphic.h"
#include "platform/display/stage.h"
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

// Four decimals, so neither rounding rule changes them and the centre of a fresh view is exactly
// this place.
constexpr double kStartLat = 41.3833, kStartLng = 2.1393;

// The rectangle starts at the object's own origin, so x and y are its top left corner. A marker's
// object therefore sits half its width and height before the marker's pixel.
std::shared_ptr<ShapeGraphic> box(double w, double h, QColor c) {
    ShapeSpec s;
    s.rect = QRectF(0, 0, w, h);
    s.fill = c;
    return std::make_shared<ShapeGraphic>(s);
}

// At 480 by 480 the centre lies at pixel (240, 240), which the expected positions below build on.
// Each view gets a loader of its own.
std::shared_ptr<MapView> centredView() {
    auto v = std::make_shared<MapView>("", "", std::make_shared<TileLoader>(TileLoader::Options{}));
    v->setSize(480, 480);
    v->setCenter(LatLng::make(kStartLat, kStartLng), 17);
    return v;
}

TEST(MapViewTest, CoordinatesAreRoundedToNearestAndTheCentreDown) {
    struct Case {
        double in, made, centre;
    };
    // In millionths, 41.3833006 is 41383300.6: nearest gives 41383301, down gives 41383300. For
    // -2.1393004 it is -2139300.4: nearest gives -2139300, down gives -2139301. The first two rows
    // also catch a value already on the grid being pushed down a step by binary rounding.
    const Case cases[] = {
        {41.3833, 41.3833, 41.3833},  // already 6 decimals: kept by both
        {2.1393, 2.1393, 2.1393},           {41.38330049, 41.3833, 41.3833},
        {41.3833006, 41.383301, 41.3833},                                      // nearest up, centre down
        {41.3832999, 41.3833, 41.383299},   {-2.1393004, -2.1393, -2.139301},  // down is towards the lower value
        {-2.1393006, -2.139301, -2.139301}, {0.0000005001, 0.000001, 0.0},
    };
    TestRuntime t;
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LatLng::make(c.in, 0).lat, c.made) << c.in;
        EXPECT_DOUBLE_EQ(LatLng::make(0, c.in).lng, c.made) << c.in;
        MapView v("", "");
        // Through make, 41.3833006 would first become 41.383301 and then stay there, hiding that
        // the centre has to come out as 41.3833.
        v.setCenter(LatLng{c.in, c.in}, 17);  // unrounded on purpose
        EXPECT_DOUBLE_EQ(v.center().lat, c.centre) << c.in;
        EXPECT_DOUBLE_EQ(v.center().lng, c.centre) << c.in;
    }
}

TEST(MapViewTest, CentreAndZoomAreSetTogetherWithinTheUsedLevels) {
    TestRuntime t;
    MapView v("", "");
    EXPECT_FALSE(v.centred());
    // Levels outside 13 to 18 are moved to the nearer end: 20 becomes 18 and 5 becomes 13.
    for (auto [asked, got] : {std::pair{17, 17}, {13, 13}, {18, 18}, {20, 18}, {5, 13}}) {
        v.setCenter(LatLng::make(kStartLat, kStartLng), asked);
        EXPECT_EQ(v.zoom(), got);
        EXPECT_TRUE(v.centred());
        // No size is set in this test, so the expected 240 also relies on a new view being 480 by
        // 480.
        const QPointF mid = v.pixelOf(v.center());
        EXPECT_NEAR(mid.x(), 240, 1e-9);
        EXPECT_NEAR(mid.y(), 240, 1e-9);
    }
}

TEST(MapViewTest, PixelDistancesFollowWebMercatorScale) {
    TestRuntime t;
    auto v = centredView();
    // 0.00135 degrees north is about 150 m; at zoom 17 one pixel is 156543.03 * cos(lat) / 2^17 m.
    const QPointF north = v->pixelOf(LatLng::make(kStartLat + 0.00135, kStartLng));
    // About 0.896 m per pixel here, so 150.1 m is some 167.5 pixels. One level lower each pixel
    // covers twice the ground, which halves the distance to about 84 and the tolerance with it.
    const double metresPerPixel = 156543.03392 * std::cos(kStartLat * M_PI / 180) / (1 << 17);
    EXPECT_NEAR(north.x(), 240, 1e-6);
    // Pixel y grows downwards, so a place to the north has the smaller y.
    EXPECT_NEAR(240 - north.y(), 150.1 / metresPerPixel, 1.0);
    v->setCenter(LatLng::make(kStartLat, kStartLng), 16);
    EXPECT_NEAR(240 - v->pixelOf(LatLng::make(kStartLat + 0.00135, kStartLng)).y(), 150.1 / metresPerPixel / 2, 0.5);
}

TEST(MapViewTest, MarkerIsCentredOnItsPixelAtAFixedSize) {
    TestRuntime t;
    auto v = centredView();
    auto obj = box(40, 20, Qt::blue);
    auto m = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), obj);
    v->addShape(m);
    EXPECT_EQ(obj->parent(), v.get());
    // Half the 40 by 20 box is taken off the centre pixel: 240 - 20 = 220 and 240 - 10 = 230.
    EXPECT_DOUBLE_EQ(obj->x(), 220);
    EXPECT_DOUBLE_EQ(obj->y(), 230);
    // A zoom change moves the marker with its coordinate, at the same size.
    const LatLng north = LatLng::make(kStartLat + 0.001, kStartLng);
    auto m2 = std::make_shared<ImageMarker>(north, box(10, 10, Qt::red));
    v->addShape(m2);
    v->setCenter(LatLng::make(kStartLat, kStartLng), 13);
    EXPECT_DOUBLE_EQ(obj->width(), 40);
    // Adding half of the 10 pixel box turns its corner back into the middle, which must match
    // pixelOf at the new zoom.
    EXPECT_NEAR(m2->object()->x() + 5, v->pixelOf(north).x(), 1e-9);
    EXPECT_NEAR(m2->object()->y() + 5, v->pixelOf(north).y(), 1e-9);
}

TEST(MapViewTest, StackingRulesForAddingAndRemovingShapes) {
    TestRuntime t;
    auto v = centredView();
    auto o1 = std::make_shared<RectangleOverlay>(LatLng::make(41.384, 2.139), LatLng::make(41.383, 2.140),
                                                 RectangleOverlay::Style{});
    auto o2 = std::make_shared<LineOverlay>(coordinatesFromText("41.3833,2.1393,41.3837,2.1393"), 4, Qt::red, 1);
    auto m1 = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), box(10, 10, Qt::red));
    auto m2 = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), box(10, 10, Qt::green));
    using Shapes = std::vector<std::shared_ptr<MapShape>>;
    // Markers and overlays are added in turn, so the expected order cannot come from insertion
    // order alone.
    v->addShape(m1);
    v->addShape(o1);
    v->addShape(m2);
    v->addShape(o2);
    EXPECT_EQ(v->shapes(), (Shapes{o1, o2, m1, m2}));  // overlays below markers, each in order

    v->addShape(m1);  // already shown: unchanged
    v->addShape(o1);
    EXPECT_EQ(v->shapes(), (Shapes{o1, o2, m1, m2}));
    // Four shapes but two children: only the markers' objects are in the display list, overlays
    // are not.
    EXPECT_EQ(v->numChildren(), 2);

    v->removeShape(m1);  // remove and add again: to the top of its kind
    v->addShape(m1);
    v->removeShape(o1);
    v->addShape(o1);
    EXPECT_EQ(v->shapes(), (Shapes{o2, o1, m2, m1}));
    // The children must follow the markers' stacking order, since it decides which object is drawn
    // on top.
    EXPECT_EQ(v->childAt(0).get(), m2->object());
    EXPECT_EQ(v->childAt(1).get(), m1->object());

    // Removing what is not shown changes nothing, here or on another view.
    auto other = centredView();
    auto elsewhere = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), box(5, 5, Qt::black));
    other->addShape(elsewhere);
    // The marker is on the other view, so this view has to check that a shape is its own before
    // detaching anything; the checks below confirm that the marker stayed where it was.
    v->removeShape(elsewhere);
    v->removeShape(std::make_shared<LineOverlay>(std::vector<LatLng>{}, 1, Qt::red, 1));
    // The cast gives the null a plain pointer type, which selects the pointer form of removeShape.
    v->removeShape(static_cast<MapShape*>(nullptr));
    v->removeShape(m1);
    v->removeShape(m1);
    EXPECT_EQ(v->shapes(), (Shapes{o2, o1, m2}));
    EXPECT_TRUE(other->contains(elsewhere.get()));
    EXPECT_EQ(elsewhere->object()->parent(), other.get());
    EXPECT_FALSE(m1->onMap());
    EXPECT_EQ(m1->object()->parent(), nullptr);

    // A shape added to a second view leaves the first.
    other->addShape(m2);
    // A shape belongs to one view at a time. Adding it elsewhere detaches it here first, and its
    // object changes parent with it.
    EXPECT_FALSE(v->contains(m2.get()));
    EXPECT_EQ(m2->object()->parent(), other.get());
}

TEST(MapViewTest, MarkerVisibilityHoldsWhileShownAndAcrossAdds) {
    TestRuntime t;
    auto v = centredView();
    auto m = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), box(10, 10, Qt::red));
    // Set before the marker is on a view, so the state has to be kept and still hold after the
    // add.
    m->setVisible(false);
    v->addShape(m);
    EXPECT_FALSE(m->object()->visible());
    m->setVisible(true);
    EXPECT_TRUE(m->object()->visible());
    m->setVisible(false);
    v->removeShape(m);
    v->addShape(m);
    EXPECT_FALSE(m->object()->visible());
    // Hidden is not removed: the view still holds the marker.
    EXPECT_TRUE(v->contains(m.get()));
}

TEST(MapViewTest, CoordinatesFromText) {
    struct Case {
        const char* text;
        std::vector<LatLng> want;
    };
    // Reading stops at the first pair that is not two finite numbers and keeps the pairs before
    // it. With x in third place the good pair after it is not picked up, and a nan in the first
    // pair leaves nothing. Spaces around numbers are allowed, and values are rounded to nearest,
    // so 2.1393006 becomes 2.139301.
    const Case cases[] = {
        {"41.3833,2.1393,41.3837,2.1393", {{41.3833, 2.1393}, {41.3837, 2.1393}}},
        {" 41.38330049 , 2.1393006 ", {{41.3833, 2.139301}}},
        {"41.3833,2.1393,41.3837", {{41.3833, 2.1393}}},  // trailing odd number
        {"41.3833,2.1393,x,41.3837,2.1393", {{41.3833, 2.1393}}},
        {"41.3833,nan,41.3837,2.1393", {}},
        {"", {}},
        {"-33.86,151.2", {{-33.86, 151.2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(coordinatesFromText(c.text), c.want) << c.text;
}

TEST(MapViewTest, PathLengthInMilesAgainstKnownDistances) {
    // 0.00135 degrees of latitude: 3963.205 * 0.00135 * pi / 180 miles, ~0.1503 km.
    const double km = pathLengthMiles({{41.3833, 2.1393}, {41.38465, 2.1393}}) * 1.60934;
    // 3963.205 * 0.00135 * pi / 180 is about 0.09338 miles, and times 1.60934 that is 0.15028 km.
    EXPECT_NEAR(km, 0.15028, 0.00002);
    // One degree of longitude on the equator.
    EXPECT_NEAR(pathLengthMiles({{0, 0}, {0, 1}}), 2 * M_PI * 3963.205 / 360, 1e-6);
    // Summed over consecutive points; a point repeated adds nothing (and gives no NaN).
    const double twice = pathLengthMiles({{0, 0}, {0, 1}, {0, 1}, {0, 2}});
    // The three steps are 1, 0 and 1 degree, together 2 degrees or about 138.34 miles.
    EXPECT_NEAR(twice, 2 * M_PI * 3963.205 / 180, 1e-6);
    // Compared exactly: standing still must give zero, not a tiny rounding remainder.
    EXPECT_EQ(pathLengthMiles({{41.3833, 2.1393}, {41.3833, 2.1393}}), 0.0);
    EXPECT_EQ(pathLengthMiles({}), 0.0);
    EXPECT_EQ(pathLengthMiles({{41.3833, 2.1393}}), 0.0);
}

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

TEST(MapViewTest, DrawsOverlaysAboveTilesAndMarkersAboveOverlaysClippedToTheView) {
    TestRuntime t;
    auto v = centredView();
    // The parent is drawn into a picture 520 high, 40 more than the view, so that anything
    // spilling over the lower edge would show.
    auto holder = std::make_shared<Sprite>();
    holder->addChild(v);
    RectangleOverlay::Style st;
    st.fillColour = QColor(255, 0, 0);
    // Fully opaque, so that the picture can be compared with the exact colour.
    st.fillAlpha = 1;
    auto rect = std::make_shared<RectangleOverlay>(LatLng::make(kStartLat + 0.0003, kStartLng - 0.0003),
                                                   LatLng::make(kStartLat - 0.0003, kStartLng + 0.0003), st);
    auto marker = std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), box(20, 20, QColor(0, 0, 255)));
    const LatLng south = LatLng::make(kStartLat - 0.0010, kStartLng + 0.0008);
    // The line runs about 75 pixels right and 124 down from the centre. Its middle, near (277,
    // 302), lies outside both the square and the marker, so its own colour is what shows there.
    auto line = std::make_shared<LineOverlay>(std::vector<LatLng>{LatLng::make(kStartLat, kStartLng), south}, 4,
                                              QColor(0, 160, 0), 1);
    // A marker on the bottom edge: its lower half lies outside the view.
    const LatLng edge = v->center();
    auto low = std::make_shared<ImageMarker>(edge, box(40, 40, QColor(0, 0, 0)));
    // The marker goes in before the overlays, so it shows on top only if kind counts before order
    // of adding.
    v->addShape(marker);
    v->addShape(rect);
    v->addShape(line);
    v->addShape(low);
    // This must follow addShape, which puts the object at y 220, over the blue marker. At 460 it
    // covers rows 460 to 500 and frees the centre; the view ends at 480, so row 470 is black and
    // row 490 stays white.
    low->object()->setY(460);  // as if its coordinate lay on the edge
    QImage img = Renderer::renderToImage(*holder, 480, 520, Qt::white);
    EXPECT_EQ(at(img, 240, 240), QColor(0, 0, 255));  // marker over the square
    // About 19 pixels left of the centre and 25 above it: inside the square, whose half sides are
    // about 28 and 37, but clear of the 20 pixel marker.
    const QPointF inRect = v->pixelOf(LatLng::make(kStartLat + 0.0002, kStartLng - 0.0002));
    EXPECT_EQ(at(img, int(inRect.x()), int(inRect.y())), QColor(255, 0, 0));
    const QPointF lineMid = (v->pixelOf(LatLng::make(kStartLat, kStartLng)) + v->pixelOf(south)) / 2;
    EXPECT_EQ(at(img, int(std::round(lineMid.x())), int(std::round(lineMid.y()))), QColor(0, 160, 0));
    EXPECT_EQ(at(img, 240, 470), QColor(0, 0, 0));
    EXPECT_EQ(at(img, 240, 490), QColor(Qt::white));  // cut at the view's edge

    // The square's fill alpha shows at once when changed while shown.
    rect->setFillAlpha(0);
    img = Renderer::renderToImage(*holder, 480, 480, Qt::white);
    EXPECT_NE(at(img, int(inRect.x()), int(inRect.y())), QColor(255, 0, 0));
    rect->setFillAlpha(0.5);
    img = Renderer::renderToImage(*holder, 480, 480, Qt::white);
    const QColor half = at(img, int(inRect.x()), int(inRect.y()));
    // Half red over a grey of level b gives red (255 + b) / 2 and green b / 2. White would give
    // 255 and about 128, so the bounds accept any light ground without naming its colour.
    EXPECT_GT(half.red(), 200);
    EXPECT_GT(half.green(), 80);
    EXPECT_LT(half.green(), 160);
}

TEST(MapViewTest, MarkerObjectsKeepRunningTheirFramesOnStage) {
    TestRuntime t;
    auto v = centredView();
    t.stage().addChild(v);
    auto obj = box(10, 10, Qt::red);
    int frames = 0;
    // Enter-frame calls reach the object only if the view keeps it in the display tree under the
    // stage.
    obj->addEnterFrame([&] { ++frames; });
    v->addShape(std::make_shared<ImageMarker>(LatLng::make(kStartLat, kStartLng), obj));
    t.advance(1000);
    EXPECT_GE(frames, 29);
}

TEST(MapViewTest, DraggingMovesTheMapWithTheTouchPoint) {
    TestRuntime t;
    auto v = centredView();
    auto holder = std::make_shared<Sprite>();
    // The offset tells stage and view coordinates apart: stage point (240, 340) is the view's
    // centre (240, 240).
    holder->setPosition(0, 100);
    holder->addChild(v);
    t.stage().addChild(holder);
    const LatLng start = v->center();
    auto obj = box(20, 20, Qt::red);
    v->addShape(std::make_shared<ImageMarker>(start, obj));

    t.stage().touchBegin({240, 340});  // on a marker: the touch falls through to the map
    EXPECT_TRUE(v->dragging());
    t.stage().touchMove({250, 350});
    t.stage().touchMove({270, 360});
    // The end point counts as a last move. From (240, 340) to (280, 380) is 40 pixels each way;
    // without it the map would stop at the (270, 360) of the move before.
    t.stage().touchEnd({280, 380});
    EXPECT_FALSE(v->dragging());
    const QPointF p = v->pixelOf(start);
    // One millionth of a degree is about 0.12 pixels of latitude at this zoom, so a centre rounded
    // as in setCenter could miss this tolerance. The drag has to work with the unrounded position.
    EXPECT_NEAR(p.x(), 280, 1e-6);
    EXPECT_NEAR(p.y(), 280, 1e-6);
    // The marker moved with the map: its pixel is 280, less half of the 20 pixel box.
    EXPECT_DOUBLE_EQ(obj->x(), 270);
    EXPECT_DOUBLE_EQ(obj->y(), 270);
    EXPECT_GT(v->center().lat, start.lat);  // dragged down: the view looks further north
    // 40 pixels are about 0.00032 degrees of latitude here, well inside the bound.
    EXPECT_LT(v->center().lat, start.lat + 0.001);
    EXPECT_LT(v->center().lng, start.lng);  // and right: further west

    // After the end further moves do nothing.
    t.stage().touchMove({0, 0});
    EXPECT_NEAR(v->pixelOf(start).x(), 280, 1e-6);
}

TEST(MapViewTest, ViewGoneBeforeTouchesEndIsHarmless) {
    TestRuntime t;
    auto v = centredView();
    t.stage().addChild(v);
    t.stage().touchBegin({240, 240});
    // The touch is still down when the view leaves the stage and the test drops its reference. The
    // later move and end must not reach the view through a leftover handler; the test passes if
    // nothing crashes.
    t.stage().removeChild(v);
    v.reset();
    t.advance(100);
    t.stage().touchMove({250, 250});
    t.stage().touchEnd({260, 260});
}

TEST(MapViewTest, CoordinatesThatAreNoPlaceChangeNothingAndDrawNothing) {
    TestRuntime t;
    auto v = centredView();
    const LatLng before = v->center();
    const double nan = std::nan(""), inf = INFINITY;
    // Covers NaN and infinity in either place, a latitude beyond the pole, and a longitude that is
    // finite but far too large to be turned into a pixel.
    for (LatLng bad :
         {LatLng{nan, 2}, LatLng{41, nan}, LatLng{inf, 2}, LatLng{41, -inf}, LatLng{91, 2}, LatLng{41, 1e300}}) {
        v->setCenter(bad, 17);
        EXPECT_EQ(v->center(), before);
    }
    auto m = std::make_shared<ImageMarker>(LatLng::make(nan, 2), box(10, 10, Qt::red));
    // A single coordinate gives a line with no segment, so there is nothing to stroke.
    auto line = std::make_shared<LineOverlay>(coordinatesFromText("41.3833,2.1393"), 4, Qt::red, 1);
    // One usable point beside a NaN one: the line must not be drawn from or to a made-up place.
    auto badLine = std::make_shared<LineOverlay>(std::vector<LatLng>{{nan, nan}, {41.3833, 2.1393}}, 4, Qt::red, 1);
    RectangleOverlay::Style st;
    st.fillAlpha = 1;
    auto rect = std::make_shared<RectangleOverlay>(LatLng{nan, 0}, LatLng::make(41.3833, 2.1393), st);
    // Taken before the shapes are added, so the comparison of whole pictures finds even one stray
    // pixel.
    const QImage without = Renderer::renderToImage(*v, 480, 480, Qt::white);
    for (auto s : std::vector<std::shared_ptr<MapShape>>{m, line, badLine, rect}) v->addShape(s);
    EXPECT_EQ(Renderer::renderToImage(*v, 480, 480, Qt::white), without);
}

TEST(MapViewTest, ShapesOutliveTheirViewSafely) {
    TestRuntime t;
    // Both shapes are declared outside the inner block and so outlive the view, which must detach
    // them when it goes.
    auto rect = std::make_shared<RectangleOverlay>(LatLng::make(1, 1), LatLng::make(2, 2), RectangleOverlay::Style{});
    auto m = std::make_shared<ImageMarker>(LatLng::make(1, 1), box(5, 5, Qt::red));
    {
        auto v = centredView();
        v->addShape(rect);
        v->addShape(m);
    }
    EXPECT_FALSE(rect->onMap());
    EXPECT_FALSE(m->onMap());
    // Both setters also act on a shown shape at once, so after the view is gone they must not call
    // into it.
    rect->setFillAlpha(0.5);
    m->setVisible(false);
}

}  // namespace
}  // namespace qv
