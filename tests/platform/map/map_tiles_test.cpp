// Tiles from our own tile server on 127.0.0.1: loading, a failing tile, caches, snapshots.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "platform/display/graphic.h"
#include "platform/display/stage.h"
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_runtime.h"
#include "tools/lib/tile_server.h"

namespace qv {
namespace {

constexpr double kLat = 41.3833, kLng = 2.1393;
const QString kKey = "Abc123def456ghi789jkl012mno345pqr67";

// Tile column and row holding a coordinate, and the coordinate's pixel inside that tile.
struct TileSpot {
    int x, y;
    QPoint inTile;
};
TileSpot tileOf(double lat, double lng, int z) {
    const double n = 256.0 * (1 << z);
    const double r = lat * M_PI / 180;
    const double wx = (lng + 180) / 360 * n;
    const double wy = (1 - std::log(std::tan(r) + 1 / std::cos(r)) / M_PI) / 2 * n;
    return {int(wx / 256), int(wy / 256), QPoint(int(wx) % 256, int(wy) % 256)};
}

class MapTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(cacheDir.isValid());
    }
    std::shared_ptr<TileLoader> loader(int memoryTiles = 200) {
        return std::make_shared<TileLoader>(TileLoader::Options{memoryTiles, cacheDir.path(), 8 * 1024 * 1024});
    }
    std::shared_ptr<MapView> view(std::shared_ptr<TileLoader> l) {
        auto v = std::make_shared<MapView>(kKey, server.tileTemplate(), std::move(l));
        v->setSize(480, 480);
        return v;
    }
    // Whether the picture shows the served tile around a point that lies in tile (x, y).
    static bool showsTile(const QImage& img, QPoint at, int z, const TileSpot& spot, QPoint offset = {}) {
        // The tile's own pixel there, or one next to it: where the view rounds a fractional
        // place, it may draw the tile a pixel off.
        const QImage tile = quorvel::LocalTileServer::drawTile(z, spot.x, spot.y);
        const QPoint inTile = spot.inTile + offset;
        const QRgb shown = img.pixelColor(at + offset).rgb();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (tile.valid(inTile + QPoint(dx, dy)) && tile.pixelColor(inTile + QPoint(dx, dy)).rgb() == shown)
                    return true;
        return false;
    }

    TestRuntime t;
    quorvel::LocalTileServer server;
    QTemporaryDir cacheDir;
};

TEST_F(MapTilesTest, LoadsTheTilesAroundTheCentreAndShowsAPlaceholderForAFailedOne) {
    const TileSpot centre = tileOf(kLat, kLng, 17);
    server.failTile(17, centre.x, centre.y);
    auto v = view(loader());
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_EQ(v->tilesFailed(), 1);
    EXPECT_GE(v->tilesLoaded(), 3);
    EXPECT_EQ(v->tilesLoaded() + v->tilesFailed(), server.requestsServed() + server.requestsFailed());
    EXPECT_EQ(server.lastKey(), kKey);  // the key goes into the address
    EXPECT_TRUE(std::none_of(t.traces().lines.begin(), t.traces().lines.end(),
                             [](const QString& l) { return l.contains(kKey) || l.contains("127.0.0.1"); }));

    const QImage img = Renderer::renderToImage(*v, 480, 480, Qt::white);
    EXPECT_FALSE(showsTile(img, {240, 240}, 17, centre));  // the failed tile: neutral
    const QColor neutral = img.pixelColor(240, 240);
    EXPECT_LT(std::abs(neutral.red() - neutral.blue()), 12);
    // The tile to the right of the centre's tile is the server's picture.
    const TileSpot right{centre.x + 1, centre.y, QPoint(10, centre.inTile.y())};
    const QPoint rightAt(240 + (256 - centre.inTile.x()) + 10, 240);
    ASSERT_LT(rightAt.x(), 480);
    EXPECT_TRUE(showsTile(img, rightAt, 17, right));
}

TEST_F(MapTilesTest, ReCentreDrawsFromMemoryAtOnceAndTheDiskCacheOutlivesTheLoader) {
    auto l = loader();
    auto v = view(l);
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    const int fetched = server.requestsServed();
    EXPECT_EQ(v->tilesFailed(), 0);
    v->setCenter(LatLng::make(kLat, kLng), 16);
    ASSERT_TRUE(t.waitNetworkIdle());

    // Back to the level view: every tile is there before any event is processed.
    v->setCenter(LatLng::make(kLat, kLng), 17);
    EXPECT_EQ(l->pending(), 0);
    const QImage img = Renderer::renderToImage(*v, 480, 480, Qt::white);
    EXPECT_TRUE(showsTile(img, {240, 240}, 17, tileOf(kLat, kLng, 17)));
    const int served = server.requestsServed();
    EXPECT_GT(served, fetched);

    // A fresh loader (the next run) with empty memory reads the same tiles from disk.
    auto again = view(loader());
    again->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_EQ(server.requestsServed(), served);
    EXPECT_EQ(again->tilesLoaded(), fetched);
}

TEST_F(MapTilesTest, MemoryCacheIsBounded) {
    auto l = std::make_shared<TileLoader>(TileLoader::Options{4, {}, 0});
    auto v = view(l);
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_GT(v->tilesLoaded(), 4);
    EXPECT_EQ(l->memoryCount(), 4);
    // The view keeps drawing what it already has.
    const QImage img = Renderer::renderToImage(*v, 480, 480, Qt::white);
    EXPECT_TRUE(showsTile(img, {240, 240}, 17, tileOf(kLat, kLng, 17)));
}

TEST_F(MapTilesTest, AnswersForAViewThatIsGoneAreDropped) {
    auto l = loader();
    {
        auto v = view(l);
        v->setCenter(LatLng::make(kLat, kLng), 17);
        EXPECT_GT(l->pending(), 0);
    }
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_EQ(l->pending(), 0);
    EXPECT_GT(l->memoryCount(), 0);  // still cached for the next view
}

TEST_F(MapTilesTest, ARetryOnReCentreLoadsATileThatFailedBefore) {
    const TileSpot centre = tileOf(kLat, kLng, 17);
    server.failTile(17, centre.x, centre.y);
    auto v = view(loader());
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_EQ(v->tilesFailed(), 1);
    server.clearFailures();
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_TRUE(showsTile(Renderer::renderToImage(*v, 480, 480, Qt::white), {240, 240}, 17, centre));
}

TEST_F(MapTilesTest, AKeyIsNeverSentInClearTextToAnotherMachine) {
    auto l = loader();
    // Refused before any request is made, so nothing leaves this machine.
    MapView v(kKey, "http://tiles.example.invalid/{z}/{x}/{y}.png?key={key}", l);
    v.setCenter(LatLng::make(kLat, kLng), 17);
    EXPECT_EQ(TileLoader::pendingEverywhere(), 0);
    EXPECT_EQ(v.tilesLoaded(), 0);
    EXPECT_FALSE(t.traces().lines.isEmpty());
    // Without a key in it, or over https, the template is taken.
    MapView keyless("", "http://127.0.0.1:" + QString::number(server.port()) + "/tiles/{z}/{x}/{y}.png", l);
    keyless.setCenter(LatLng::make(kLat, kLng), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_GT(keyless.tilesLoaded(), 0);
}

TEST_F(MapTilesTest, SnapshotOfTheContainerShowsTilesAndMarkers) {
    auto container = std::make_shared<Sprite>();
    container->setPosition(0, 160);  // where it lies on the screen plays no part
    t.stage().addChild(container);
    auto v = view(loader());
    container->addChild(v);
    v->setCenter(LatLng::make(kLat, kLng), 17);
    ShapeSpec s;
    s.rect = QRectF(0, 0, 16, 16);
    s.fill = QColor(200, 0, 200);
    v->addShape(std::make_shared<ImageMarker>(LatLng::make(kLat + 0.0005, kLng), std::make_shared<ShapeGraphic>(s)));
    ASSERT_TRUE(t.waitNetworkIdle());
    const QImage img = Renderer::renderToImage(*container, 480, 480, Qt::white);
    const TileSpot spot = tileOf(kLat, kLng, 17);
    EXPECT_TRUE(showsTile(img, {240, 240}, 17, spot, QPoint(3, 2)));
    const QPointF mk = v->pixelOf(LatLng::make(kLat + 0.0005, kLng));
    EXPECT_EQ(img.pixelColor(mk.toPoint()), QColor(200, 0, 200));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPG", 100));
    EXPECT_GT(jpeg.size(), 1000);
}

}  // namespace
}  // namespace qv
