// A long trail of map markers: a frame draws only what lies in the view, and the steps one fix
// takes (a new breadcrumb, the runner marker and the distance line moved) touch no old marker.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

constexpr double kLat = 41.3833, kLng = 2.1393;

// A 12-pixel dot that counts how often it is drawn and measured.
class CountingDot : public DisplayObject {
public:
    void paintSelf(QPainter& p) override {
        ++paints;
        p.fillRect(selfBounds(), Qt::red);
    }
    QRectF selfBounds() const override {
        ++measures;
        return QRectF(0, 0, 12, 12);
    }
    int paints = 0;
    mutable int measures = 0;
};

struct Trail {
    std::shared_ptr<MapView> view =
        std::make_shared<MapView>("", "", std::make_shared<TileLoader>(TileLoader::Options{}));
    std::vector<std::shared_ptr<CountingDot>> dots;

    Trail() {
        view->setSize(480, 480);
        view->setCenter(LatLng::make(kLat, kLng), 17);
    }
    std::shared_ptr<ImageMarker> add(double lat, double lng) {
        auto dot = std::make_shared<CountingDot>();
        dots.push_back(dot);
        auto m = std::make_shared<ImageMarker>(LatLng::make(lat, lng), dot);
        view->addShape(m);
        return m;
    }
    void render() { (void)Renderer::renderToImage(*view, 480, 480, Qt::white); }
    int paints() const {
        int n = 0;
        for (const auto& d : dots) n += d->paints;
        return n;
    }
    void resetCounts() {
        for (auto& d : dots) d->paints = d->measures = 0;
    }
};

TEST(MapTrailCostTest, AFrameDrawsOnlyTheMarkersInsideTheView) {
    TestRuntime t;
    Trail trail;
    // Zoom 17 shows about 550 m: 0.01 degree north (1.1 km) is well out of sight, and a marker
    // straddling the edge is still drawn (clipped).
    for (int i = 0; i < 2000; ++i) trail.add(kLat + 0.01 + i * 0.00001, kLng);
    const double halfViewLng = 240 * 360.0 / (256.0 * (1 << 17));
    trail.add(kLat, kLng);
    trail.add(kLat, kLng + halfViewLng);  // centred on the right edge: half of it shows
    trail.add(kLat, kLng - 0.0001);
    trail.resetCounts();
    trail.render();
    EXPECT_EQ(trail.paints(), 3);
    for (std::size_t i = 2000; i < trail.dots.size(); ++i) EXPECT_EQ(trail.dots[i]->paints, 1) << i;
    const QImage img = Renderer::renderToImage(*trail.view, 480, 480, Qt::white);
    EXPECT_EQ(img.pixelColor(240, 240), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(478, 240), QColor(Qt::red));
}

TEST(MapTrailCostTest, TheWorkOfOneFixDoesNotGrowWithTheTrail) {
    TestRuntime t;
    struct Case {
        int crumbs;
    } cases[] = {{10}, {3000}};
    std::vector<int> measured;
    for (const auto& c : cases) {
        Trail trail;
        std::vector<LatLng> line{LatLng::make(kLat, kLng), LatLng::make(kLat, kLng)};
        auto runner = trail.add(kLat, kLng);
        auto distance = std::make_shared<LineOverlay>(line, 4, Qt::magenta, 1.0);
        trail.view->addShape(distance);
        double lat = kLat;
        auto step = [&] {
            // What a fix does on the map: a breadcrumb where the runner was, the runner marker
            // moved on, the distance line drawn again.
            trail.add(lat, kLng);
            lat += 0.00001;
            trail.view->removeShape(runner);
            runner = trail.add(lat, kLng);
            trail.view->removeShape(distance);
            distance = std::make_shared<LineOverlay>(
                std::vector<LatLng>{LatLng::make(kLat, kLng), LatLng::make(lat, kLng)}, 4, Qt::magenta, 1.0);
            trail.view->addShape(distance);
        };
        for (int i = 0; i < c.crumbs; ++i) step();
        const std::size_t before = trail.dots.size();
        trail.resetCounts();
        step();
        // Old markers are neither measured nor moved: only the two new ones are.
        int oldMeasures = 0;
        for (std::size_t i = 0; i < before; ++i) oldMeasures += trail.dots[i]->measures;
        EXPECT_EQ(oldMeasures, 0) << c.crumbs;
        EXPECT_EQ(trail.view->numChildren(), c.crumbs + 2) << c.crumbs;  // the crumbs and the runner
        int fresh = 0;
        for (std::size_t i = before; i < trail.dots.size(); ++i) fresh += trail.dots[i]->measures;
        measured.push_back(fresh);
    }
    EXPECT_EQ(measured[0], measured[1]);
}

}  // namespace
}  // namespace qv
