// Pictures the renderer keeps between frames: what a full-stage opaque cover hides is not drawn,
// a map's still markers come from run pictures that match drawing them one by one, and a turned
// object at rest is drawn again only when it changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/display/graphic.h"
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_runtime.h"

namespace qv {
namespace {

constexpr double kLat = 41.3833, kLng = 2.1393;

// A dot that counts how often it is drawn.
class CountingDot : public DisplayObject {
public:
    explicit CountingDot(QColor c = Qt::red, double size = 12) : colour_(c), size_(size) {}
    void paintSelf(QPainter& p) override {
        ++paints;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(selfBounds());
    }
    QRectF selfBounds() const override { return QRectF(0, 0, size_, size_); }
    int paints = 0;

private:
    QColor colour_;
    double size_;
};

std::shared_ptr<ShapeGraphic> rect(QRectF r, QColor fill) {
    ShapeSpec s;
    s.rect = r;
    s.fill = fill;
    return std::make_shared<ShapeGraphic>(s);
}

QImage drawStage(Stage& stage) {
    QImage img(Stage::kWidth, Stage::kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Renderer::drawStage(p, stage, QTransform());
    return img;
}

// The largest difference of any channel of any pixel.
int maxDifference(const QImage& a, const QImage& b) {
    int worst = a.size() == b.size() ? 0 : 255;
    for (int y = 0; worst < 255 && y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(CoveredScreens, WhatAFullStageOpaqueCoverHidesIsNotDrawn) {
    struct Case {
        const char* what;
        QRectF cover;
        QColor fill;
        double alpha;
        bool hidden;
    };
    const Case cases[] = {
        {"an opaque rectangle over the whole stage", QRectF(0, 0, 480, 800), QColor(10, 20, 30), 1, true},
        {"a bigger one", QRectF(-10, -10, 500, 820), QColor(10, 20, 30), 1, true},
        {"one a pixel short", QRectF(0, 0, 480, 799), QColor(10, 20, 30), 1, false},
        {"a see-through fill", QRectF(0, 0, 480, 800), QColor(10, 20, 30, 200), 1, false},
        {"a faded cover", QRectF(0, 0, 480, 800), QColor(10, 20, 30), 0.5, false},
    };
    for (const auto& c : cases) {
        TestRuntime t;
        auto below = std::make_shared<CountingDot>();
        auto screen = std::make_shared<Sprite>();  // the cover lies inside a screen, as in the game
        auto cover = rect(c.cover, c.fill);
        auto above = std::make_shared<CountingDot>(Qt::green);
        above->setPosition(100, 100);
        t.stage().addChild(below);
        t.stage().addChild(screen);
        screen->addChild(cover);
        screen->addChild(above);
        screen->setAlpha(c.alpha);
        const QImage img = drawStage(t.stage());
        EXPECT_EQ(below->paints, c.hidden ? 0 : 1) << c.what;
        EXPECT_EQ(above->paints, 1) << c.what;
        if (c.alpha == 1) {
            EXPECT_EQ(img.pixelColor(106, 106), QColor(Qt::green)) << c.what;
        }
    }
}

struct Trail {
    std::shared_ptr<MapView> view = std::make_shared<MapView>("", "", std::make_shared<TileLoader>(TileLoader::Options{}));
    std::vector<std::shared_ptr<CountingDot>> dots;
    std::shared_ptr<ImageMarker> runner;

    Trail() {
        view->setSize(480, 480);
        view->setCenter(LatLng::make(kLat, kLng), 17);
    }
    void add(int i) {
        // Overlapping half-transparent dots: their order shows in every pixel they share.
        auto dot = std::make_shared<CountingDot>(i % 2 ? QColor(255, 0, 0, 160) : QColor(0, 0, 255, 160), 14);
        dots.push_back(dot);
        view->addShape(std::make_shared<ImageMarker>(LatLng::make(kLat + i * 0.000005, kLng + (i % 7) * 0.00002), dot));
    }
    // One fix: a crumb where the runner was, the runner moved on top.
    void fix(int i) {
        add(i);
        if (runner) view->removeShape(runner);
        runner = std::make_shared<ImageMarker>(LatLng::make(kLat + i * 0.000005, kLng), std::make_shared<CountingDot>(Qt::yellow, 20));
        view->addShape(runner);
    }
    QImage render() { return Renderer::renderToImage(*view, 480, 480, Qt::white); }
    int paints() const {
        int n = 0;
        for (const auto& d : dots) n += d->paints;
        return n;
    }
};

TEST(TrailPictures, StillMarkersComeFromRunPicturesThatMatchDrawingThemOneByOne) {
    TestRuntime t;
    Trail trail;
    for (int i = 0; i < 300; ++i) trail.fix(i);
    const QImage oneByOne = trail.render();  // a first picture draws every marker
    EXPECT_EQ(trail.paints(), 300);
    trail.render();
    const int before = trail.paints();
    const QImage cached = trail.render();
    EXPECT_EQ(trail.paints(), before) << "a still trail is drawn again";
    // Blending in runs rounds a little differently where many see-through dots overlap.
    EXPECT_LE(maxDifference(oneByOne, cached), 4);

    // Fixes go on: each adds a crumb under the runner; old crumbs are not drawn again.
    for (int i = 300; i < 320; ++i) {
        trail.fix(i);
        trail.render();
        trail.render();
    }
    EXPECT_LE(trail.paints() - before, 20 * 2);
    const QImage grown = trail.render();
    Trail fresh;
    for (int i = 0; i < 320; ++i) fresh.fix(i);
    EXPECT_LE(maxDifference(fresh.render(), grown), 4);

    // A marker changing in the middle of the trail shows at once.
    trail.dots[150]->setVisible(false);
    const QImage without = trail.render();
    fresh.dots[150]->setVisible(false);
    EXPECT_LE(maxDifference(fresh.render(), without), 4);
    EXPECT_GT(maxDifference(grown, without), 100);

    // The view moving redraws every marker in sight, at its new place.
    trail.view->setCenter(LatLng::make(kLat + 0.001, kLng), 17);
    fresh.view->setCenter(LatLng::make(kLat + 0.001, kLng), 17);
    trail.render();
    EXPECT_LE(maxDifference(fresh.render(), trail.render()), 4);
}

TEST(TurnedLayers, AnObjectAtRestIsDrawnFromItsPictureUntilItChanges) {
    TestRuntime t;
    auto turned = std::make_shared<Sprite>();
    auto dot = std::make_shared<CountingDot>(Qt::red, 80);
    turned->addChild(dot);
    turned->setPosition(200, 300);
    turned->setRotationY(40);
    t.stage().addChild(turned);
    const QImage first = drawStage(t.stage());
    const QImage again = drawStage(t.stage());
    EXPECT_EQ(dot->paints, 1);
    EXPECT_EQ(maxDifference(first, again), 0);
    turned->setRotationY(10);  // a new turn projects the same flat picture again
    const QImage flatter = drawStage(t.stage());
    EXPECT_EQ(dot->paints, 1);
    EXPECT_GT(maxDifference(first, flatter), 100);
    dot->setScale(0.5);  // what it shows changed: drawn again
    drawStage(t.stage());
    EXPECT_EQ(dot->paints, 2);
}

}  // namespace
}  // namespace qv
