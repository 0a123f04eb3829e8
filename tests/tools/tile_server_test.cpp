// The local tile server's street map: one town at every zoom, drawn smaller as the map zooms out.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <map>

#include "tools/lib/demo_data.h"
#include "tools/lib/tile_server.h"

using quorvel::LocalTileServer;

namespace {
enum class Kind { Water, Park, Street, Built, Other };

Kind kindOf(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (b > r + 40 && b > g) return Kind::Water;
    if (g > r + 20 && g > b + 20) return Kind::Park;
    if (r > 250 && g > 250 && b > 250) return Kind::Street;
    if (r > 240 && g > 200 && b < 170) return Kind::Street;  // an avenue
    if (r > b + 12 && r >= g && g >= b) return Kind::Built;
    return Kind::Other;
}

// World pixel at zoom z of a place in the demo town.
QPointF worldPixel(double lat, double lng, int z) {
    const double n = std::ldexp(256.0, z);
    const double r = lat * M_PI / 180;
    return {(lng + 180) / 360 * n, (1 - std::log(std::tan(r) + 1 / std::cos(r)) / M_PI) / 2 * n};
}

constexpr double kLat = 41.3833, kLng = 2.1393;
constexpr double kRiverLat = kLat - 0.011;  // the river runs about 1.2 km south of the centre
}  // namespace

TEST(TileServer, TheTownHasBlocksStreetsParksAndWater) {
    for (int z = 14; z <= 17; ++z) {
        const QImage area = LocalTileServer::drawArea(z, worldPixel(kRiverLat, kLng, z), QSize(768, 768));
        std::map<Kind, int> count;
        for (int y = 0; y < area.height(); y += 2)
            for (int x = 0; x < area.width(); x += 2) ++count[kindOf(area.pixel(x, y))];
        const double all = double(area.width() / 2 * area.height() / 2);
        for (auto [kind, name] :
             {std::pair{Kind::Water, "water"}, {Kind::Park, "park"}, {Kind::Street, "street"}, {Kind::Built, "blocks"}})
            EXPECT_GT(count[kind] / all, 0.005) << name << " at zoom " << z;
    }
}

// Zooming in shows the same parks and water twice as large, and avenues twice as far apart.
TEST(TileServer, EachZoomShowsTheSamePlaceAtItsOwnScale) {
    const QPointF place = worldPixel(kRiverLat, kLng, 18);
    for (int z = 13; z <= 17; ++z) {
        SCOPED_TRACE(z);
        const QImage out = LocalTileServer::drawArea(z, place / std::ldexp(1.0, 18 - z), QSize(256, 256));
        const QImage in = LocalTileServer::drawArea(z + 1, place / std::ldexp(1.0, 17 - z), QSize(512, 512));
        int compared = 0, agreed = 0;
        for (int y = 4; y < 252; y += 3) {
            for (int x = 4; x < 252; x += 3) {
                const Kind a = kindOf(out.pixel(x, y));
                if (a != Kind::Water && a != Kind::Park) continue;
                ++compared;
                agreed += kindOf(in.pixel(2 * x, 2 * y)) == a;
            }
        }
        ASSERT_GT(compared, 50) << "no park or water to compare";
        EXPECT_GT(double(agreed) / compared, 0.85);
        // Yellow avenue crossings along the middle row: twice as many on the zoomed-out map.
        auto avenues = [](const QImage& img, int width) {
            int n = 0;
            bool on = false;
            for (int x = 0; x < width; ++x) {
                const QRgb c = img.pixel(x, img.height() / 2 + 7);
                const bool yellow = qRed(c) > 240 && qGreen(c) > 200 && qBlue(c) < 170;
                n += yellow && !on;
                on = yellow;
            }
            return n;
        };
        const QImage wide = LocalTileServer::drawArea(z, place / std::ldexp(1.0, 18 - z), QSize(2048, 64));
        const QImage wideIn = LocalTileServer::drawArea(z + 1, place / std::ldexp(1.0, 17 - z), QSize(2048, 64));
        EXPECT_NEAR(double(avenues(wide, 2048)) / std::max(1, avenues(wideIn, 2048)), 2.0, 0.5);
    }
}

TEST(TileServer, LabelsOnlyWhenAskedFor) {
    const QImage plain = LocalTileServer::drawTile(17, 66314, 48955);
    EXPECT_EQ(plain, LocalTileServer::drawTile(17, 66314, 48955, false));
    EXPECT_NE(plain, LocalTileServer::drawTile(17, 66314, 48955, true));
}

// The demo players' map pictures show a run on the town's streets, as a snapshot would.
TEST(TileServer, DemoPicturesShowARunOnTheTownsStreets) {
    QImage previous;
    for (int level : {1, 3, 6}) {
        SCOPED_TRACE(level);
        const QImage img = QImage::fromData(quorvel::dev::demoMapPicture(level, level), "JPEG");
        ASSERT_EQ(img.size(), QSize(480, 480));
        std::map<Kind, int> count;
        int trail = 0;
        for (int y = 0; y < 480; y += 2) {
            for (int x = 0; x < 480; x += 2) {
                const QRgb c = img.pixel(x, y);
                ++count[kindOf(c)];
                trail += qRed(c) < 60 && qGreen(c) < 70 && qBlue(c) < 90;
            }
        }
        const double all = 240.0 * 240.0;
        EXPECT_GT(count[Kind::Street] / all, 0.03);
        EXPECT_GT(count[Kind::Built] / all, 0.1);
        EXPECT_GT(trail / all, 0.0008) << "no breadcrumbs";
        EXPECT_NE(img, previous);
        previous = img;
    }
}
