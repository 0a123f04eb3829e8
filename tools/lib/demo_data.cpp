// Demo players and games for the local game service.
#include "tools/lib/demo_data.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "run/level_table.h"
#include "tools/lib/game_service.h"
#include "tools/lib/tile_server.h"

namespace quorvel::dev {

namespace {
// Where the demo players run: the town the local tile server draws, around 41.38 N 2.14 E.
constexpr double kTownLat = 41.3833, kTownLng = 2.1393;
// Shared with the tile server, so that routes computed here line up with the streets it draws.
constexpr int kPlanZoom = LocalTileServer::kPlanZoom;
constexpr double kBlock = LocalTileServer::kBlock;

// Web Mercator: the world is a square of 256 * 2^kPlanZoom pixels, x growing eastwards and y
// southwards, so 0 N 0 E falls in its middle.
QPointF worldPixel18(double lat, double lng) {
    const double n = std::ldexp(256.0, kPlanZoom);
    const double r = lat * std::numbers::pi / 180;
    return {(lng + 180) / 360 * n, (1 - std::log(std::tan(r) + 1 / std::cos(r)) / std::numbers::pi) / 2 * n};
}

// Centres the art on the point in a 44 x 44 box; a file that does not load leaves a small ringed
// dot instead.
void drawArt(QPainter& p, const QString& file, QPointF centre) {
    QSvgRenderer svg(QStringLiteral(":/assets/art/") + file);
    const QRectF box(centre - QPointF(22, 22), QSizeF(44, 44));
    if (svg.isValid()) {
        svg.render(&p, box);
    } else {
        p.setBrush(QColor(0x0F, 0x25, 0x31));
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(box.center(), 6, 6);
    }
}
}  // namespace

QByteArray demoMapPicture(int seed, int level) {
    // A run along the town's streets, level after level, each one going far enough to be
    // completed, and the last one of a lost run stopping half-way.
    std::mt19937 rng(std::uint32_t(seed) * 2654435761u + 17);
    const QPointF town = worldPixel18(kTownLat, kTownLng);
    // Snaps to a street crossing, up to 4 blocks sideways and 3 up or down from the town's centre.
    // The cast to int comes before the subtraction, which would wrap in unsigned arithmetic.
    QPointF at(std::round(town.x() / kBlock + int(rng() % 9) - 4) * kBlock,
               std::round(town.y() / kBlock + int(rng() % 7) - 3) * kBlock);
    // Ground size of a pixel: the equator's figure at zoom 0, shrunk by the cosine of the latitude
    // and halved with each zoom step.
    const double metresPerPixel =
        156543.03392 * std::cos(kTownLat * std::numbers::pi / 180) / std::ldexp(1.0, kPlanZoom);
    struct Leg {
        int level;
        std::vector<QPointF> points;
    };
    std::vector<Leg> legs;
    const int reached = std::clamp(level, 1, 6);
    for (int l = 1; l <= std::min(reached, LevelTable::kLevels); ++l) {
        const QPointF start = at;
        // Level 3, for example, gives legs 1 and 2 at 102% of their distance and leg 3 at 55%.
        // Level 6 leaves no leg below 6 unfinished.
        const double goal = LevelTable::row(l).meters / metresPerPixel * (l < reached ? 1.02 : 0.55);
        // The directions stay fixed for the whole leg, so each street adds to the straight-line
        // distance from its start, which is what the goal is measured by.
        const int sx = rng() % 2 ? 1 : -1, sy = rng() % 2 ? 1 : -1;
        Leg leg{l, {start}};
        bool across = rng() % 2;
        while (std::hypot(at.x() - start.x(), at.y() - start.y()) < goal && leg.points.size() < 400) {
            const double blocks = 1 + rng() % 3;
            at += across ? QPointF(sx * blocks * kBlock, 0) : QPointF(0, sy * blocks * kBlock);
            leg.points.push_back(at);
            across = !across;
        }
        // The level ends where the distance is reached, part-way along the last street.
        if (leg.points.size() > 1) {
            // A reference, so that writing the cut point shortens the leg itself. The next leg
            // then starts from the same point through `at`.
            QPointF& last = leg.points.back();
            const QPointF prev = leg.points[leg.points.size() - 2];
            for (double f = 0; f <= 1.0; f += 0.02) {
                const QPointF q = prev + (last - prev) * f;
                if (std::hypot(q.x() - start.x(), q.y() - start.y()) >= goal) {
                    last = q;
                    break;
                }
            }
            at = last;
        }
        legs.push_back(std::move(leg));
    }
    // The view: the closest zoom that shows the whole run, centred on it.
    QRectF box(legs.front().points.front(), QSizeF(0, 0));
    // Each point counts as a 1 x 1 box because uniting with a null QRectF ignores it.
    for (const auto& leg : legs)
        for (const QPointF& q : leg.points) box |= QRectF(q, QSizeF(1, 1));
    // Each zoom step halves the run: 1500 pixels at zoom 17 become 750, then 375 at zoom 15, which
    // fits 380 and leaves a margin in the 480-pixel picture. Zoom 13 is the limit even if the run
    // is still larger.
    int zoom = 17;
    while (zoom > 13 && std::max(box.width(), box.height()) / std::ldexp(1.0, kPlanZoom - zoom) > 380) --zoom;
    const double scale = std::ldexp(1.0, kPlanZoom - zoom);
    QImage img = LocalTileServer::drawArea(zoom, box.center() / scale, QSize(480, 480));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the picture size, so the box's centre lands at 240, 240; it has to change along with
    // the size given to drawArea.
    const QPointF corner = box.center() / scale - QPointF(240, 240);
    auto screen = [&](QPointF u) { return u / scale - corner; };
    for (const auto& leg : legs) {
        const QString crumb =
            QStringLiteral("crumb_%1.svg").arg(QString::fromLatin1(LevelTable::row(leg.level).breadcrumbFrame));
        for (std::size_t i = 1; i < leg.points.size(); ++i) {
            const QPointF a = screen(leg.points[i - 1]), b = screen(leg.points[i]);
            // Crumbs lie about 9 pixels apart: a 100-pixel street gets 11. Counting from 1 keeps a
            // corner from being drawn twice, as the street before already ended on it.
            const int n = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 9));
            for (int k = 1; k <= n; ++k) drawArt(p, crumb, a + (b - a) * (double(k) / n));
        }
    }
    // A second pass, so that no later leg's crumbs cover a flag.
    for (const auto& leg : legs) drawArt(p, QStringLiteral("flag_%1.svg").arg(leg.level), screen(leg.points.front()));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 90);
    return bytes;
}

void seedDemoData(GameService& service) {
    const QString month = service.monthKey();
    const qint64 demo = service.addAccount(kDemoName, kDemoEmail, kDemoPassword);
    const char* names[] = {"SwiftFox",  "TrailHawk", "NightOwl", "RiverRun",  "StoneStep", "GreenMile",
                           "LoopQueen", "HillClimb", "CityDash", "ParkPacer", "FogRunner"};
    // Counts the games across all players and feeds each one's key, time and route, so inserting a
    // game changes those of the games after it.
    int seed = 0;
    auto addGame = [&](qint64 player, int day, qint64 score, int level, int stars) {
        ++seed;
        // The counter makes the key unique: game 7 has 00007 after the leading digits, and a 7
        // padded with x to 26 characters at the end.
        const QString key = QStringLiteral("17672256%1").arg(seed, 5, 10, QLatin1Char('0')) +
                            QStringLiteral("DemoMapPicture%1").arg(seed, 26, 10, QLatin1Char('x'));
        GameService::Game g;
        g.playerId = player;
        // Hours stay within 7 to 18: game 13 is dated 08:13.
        g.dateCreated = QStringLiteral("%1-%2 %3:%4:00")
                            .arg(month)
                            .arg(day, 2, 10, QLatin1Char('0'))
                            .arg(7 + seed % 12, 2, 10, QLatin1Char('0'))
                            .arg(seed % 60, 2, 10, QLatin1Char('0'));
        g.score = score;
        g.won = level >= 6;
        g.stars = stars;
        g.pictureKey = key;
        service.addGame(g);
        // Captures copies, because `seed` moves on with the next game and the callable may be run
        // after this call.
        service.storePicture(key + QStringLiteral(".jpg"), [seed, level] { return demoMapPicture(seed, level); });
    };
    addGame(demo, 1, 240, 3, 1);
    addGame(demo, 2, 1130, 4, 2);
    int i = 0;
    for (const char* n : names) {
        const qint64 id = service.addAccount(n, QStringLiteral("%1@quorvel.test").arg(QString::fromLatin1(n).toLower()),
                                             QStringLiteral("secret%1").arg(i));
        const int games = 1 + i % 3;
        // Spreads the figures without randomness: for i = 4, k = 1 the score is 80 + 4239 = 4319,
        // on day 6, at level 6 and so won, with 5 stars.
        for (int k = 0; k < games; ++k)
            addGame(id, 1 + (i + k) % 9, 80 + (i * 977 + k * 331) % 9000, 1 + (i + k) % 6, (i + k) % 6);
        ++i;
    }
}

}  // namespace quorvel::dev
