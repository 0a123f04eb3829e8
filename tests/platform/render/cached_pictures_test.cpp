// Pictures the renderer keeps between frames: what a full-stage opaque cover hides is not drawn,
// a map's still markers come from run pictures that match drawing them one by one, what lies
// below a see-through full-stage backdrop comes from one picture, and a turned object at rest is
// drawn again only when it changes.
#include <gtest/gtest.h>

#include <functional>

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

int paintsOf(const std::vector<std::shared_ptr<CountingDot>>& dots) {
    int n = 0;
    for (const auto& d : dots) n += d->paints;
    return n;
}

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
    std::shared_ptr<MapView> view =
        std::make_shared<MapView>("", "", std::make_shared<TileLoader>(TileLoader::Options{}));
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
        runner = std::make_shared<ImageMarker>(LatLng::make(kLat + i * 0.000005, kLng),
                                               std::make_shared<CountingDot>(Qt::yellow, 20));
        view->addShape(runner);
    }
    QImage render() { return Renderer::renderToImage(*view, 480, 480, Qt::white); }
    int paints() const { return paintsOf(dots); }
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

// A still screen with a see-through dialog over it; part of the screen clips to a mask that lies
// in the dialog.
struct Dialog {
    Stage stage;
    std::shared_ptr<Sprite> screen = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<CountingDot>> dots;
    std::shared_ptr<Sprite> dialog = std::make_shared<Sprite>();
    std::shared_ptr<ShapeGraphic> mask = rect(QRectF(0, 0, 100, 100), Qt::white);
    std::shared_ptr<CountingDot> button = std::make_shared<CountingDot>(Qt::yellow, 40);

    Dialog() {
        stage.addChild(screen);
        for (int i = 0; i < 30; ++i) {
            auto dot = std::make_shared<CountingDot>(i % 2 ? QColor(255, 0, 0, 160) : QColor(0, 0, 255, 160), 14);
            dot->setPosition(20 + i * 13, 100 + i * 17);
            screen->addChild(dot);
            dots.push_back(dot);
        }
        auto masked = std::make_shared<CountingDot>(Qt::green, 200);
        masked->setPosition(100, 550);
        masked->setMask(mask);
        screen->addChild(masked);
        stage.addChild(dialog);
        dialog->addChild(rect(QRectF(0, 0, 480, 800), QColor(0, 0, 0, 150)));
        mask->setPosition(100, 550);
        dialog->addChild(mask);
        button->setPosition(220, 380);
        dialog->addChild(button);
    }
    int paints() const { return paintsOf(dots); }
};

TEST(BackdropPictures, WhatLiesBelowASeeThroughBackdropIsDrawnOnlyWhenItChanges) {
    TestRuntime t;
    Dialog d;
    drawStage(d.stage);
    drawStage(d.stage);  // still for a frame: the picture is made
    const QImage cached = drawStage(d.stage);
    EXPECT_EQ(d.paints(), 30 * 2) << "the still screen is drawn again";
    EXPECT_EQ(d.button->paints, 3);
    Dialog fresh;
    EXPECT_LE(maxDifference(drawStage(fresh.stage), cached), 2);

    // What changes, below the backdrop or in a mask anywhere, shows at once and as drawn afresh.
    struct Change {
        const char* what;
        std::function<void(Dialog&)> apply;
    };
    const Change changes[] = {
        {"a dot below moves", [](Dialog& x) { x.dots[5]->setPosition(300, 40); }},
        {"the mask moves", [](Dialog& x) { x.mask->setPosition(180, 600); }},
        {"the screen fades", [](Dialog& x) { x.screen->setAlpha(0.5); }},
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const QImage before = drawStage(d.stage);
        drawStage(d.stage);  // the picture is up to date
        const int drawn = d.paints();
        EXPECT_EQ(maxDifference(before, drawStage(d.stage)), 0);
        EXPECT_EQ(d.paints(), drawn);
        changes[i].apply(d);
        const QImage changed = drawStage(d.stage);
        Dialog afresh;
        for (std::size_t k = 0; k <= i; ++k) changes[k].apply(afresh);
        EXPECT_LE(maxDifference(drawStage(afresh.stage), changed), 2) << changes[i].what;
        EXPECT_GT(maxDifference(before, changed), 40) << changes[i].what;
    }

    // Over a still screen only the dialog is drawn, even as it changes.
    drawStage(d.stage);
    drawStage(d.stage);
    const int still = d.paints();
    d.button->setPosition(200, 300);
    const QImage moved = drawStage(d.stage);
    EXPECT_EQ(d.paints(), still);
    Dialog afresh;
    for (const auto& c : changes) c.apply(afresh);
    afresh.button->setPosition(200, 300);
    EXPECT_LE(maxDifference(drawStage(afresh.stage), moved), 2);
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
