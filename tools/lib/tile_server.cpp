// Local tile server: a tiny HTTP/1.1 responder over QTcpServer, one request per connection.
#include "tools/lib/tile_server.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "tools/lib/http_wire.h"

namespace quorvel {

namespace {
constexpr int kTile = 256;

// The plan of the town, in world pixels at the plan zoom.
constexpr int kPlanZoom = LocalTileServer::kPlanZoom;
constexpr double kBlock = LocalTileServer::kBlock;  // street to street
constexpr qint64 kAvenueEvery = 5;                  // every fifth street is an avenue
constexpr double kMinorWidth = 16;
constexpr double kAvenueWidth = 30;
constexpr double kBoulevardWidth = 46;  // every fifth avenue
constexpr double kRiverWidth = 240;
constexpr double kRiverEvery = 36000;   // one river in every band this high
constexpr double kRiverReach = 1400;    // how far a river wanders from its band's line
constexpr double kRiverOffset = 12600;  // puts one just south of the demo town's centre (41.38 N)
const QColor kLand(0xF1, 0xEC, 0xE2);
const QColor kBlockFill(0xE9, 0xE3, 0xD6);
const QColor kHouse(0xDD, 0xD5, 0xC6);
const QColor kHouseEdge(0xCF, 0xC6, 0xB4);
const QColor kPark(0xC4, 0xE3, 0xB0);
const QColor kPath(0xE8, 0xF2, 0xDC);
const QColor kWater(0xA9, 0xD3, 0xEE);
const QColor kWaterEdge(0x8F, 0xC1, 0xE3);
const QColor kStreet(0xFF, 0xFF, 0xFF);
const QColor kStreetEdge(0xD2, 0xCA, 0xBC);
const QColor kAvenue(0xFC, 0xE0, 0x8A);
const QColor kAvenueEdge(0xE3, 0xBE, 0x62);

// One request per connection: every answer closes it.
QByteArray response(int status, const QByteArray& type, const QByteArray& body, bool cacheable = false) {
    return dev::answerBytes(status, type, body, false, cacheable ? "max-age=86400" : "no-store");
}

// A stable small hash of a block, for where parks and wide roads go.
quint32 mix(qint64 a, qint64 b) {
    quint64 h = quint64(a) * 0x9E3779B97F4A7C15ull ^ (quint64(b) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return quint32(h >> 32);
}

// A tile's "z/x/y" name, as failures are kept and debug labels show it.
QString tileName(int z, int x, int y) { return QString("%1/%2/%3").arg(z).arg(x).arg(y); }

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool isParkBlock(qint64 bx, qint64 by) { return mix(bx * 31 + 7, by * 17 + 3) % 23 == 0; }

// Some avenue cells hold a park over two or three of their blocks.
bool bigPark(qint64 cx, qint64 cy, QRectF& park) {
    const quint32 h = mix(cx * 101 + 11, cy * 37 + 5);
    if (h % 3 != 0) return false;
    const int w = 2 + int((h >> 3) % 2), hgt = 2;
    const int ox = 1 + int((h >> 5) % (kAvenueEvery - 1 - w + 1)),
              oy = 1 + int((h >> 7) % (kAvenueEvery - 1 - hgt + 1));
    const double x = double(cx * kAvenueEvery + ox) * kBlock, y = double(cy * kAvenueEvery + oy) * kBlock;
    park = QRectF(x + kMinorWidth / 2 + 4, y + kMinorWidth / 2 + 4, w * kBlock - kMinorWidth - 8,
                  hgt * kBlock - kMinorWidth - 8);
    return true;
}

// The river of band k: its centre line's y at plan x.
double riverY(double ux, qint64 k) {
    const double base = kRiverOffset + double(k) * kRiverEvery;
    return base + 700 * std::sin(ux / 1450.0 + double(k)) + 260 * std::sin(ux / 520.0 + 2 * double(k));
}
}  // namespace

LocalTileServer::LocalTileServer() : server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &LocalTileServer::onConnection);
}

LocalTileServer::~LocalTileServer() = default;

bool LocalTileServer::listen(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }

quint16 LocalTileServer::port() const { return server_->serverPort(); }

QString LocalTileServer::tileTemplate() const {
    return "http://127.0.0.1:" + QString::number(port()) + "/tiles/{z}/{x}/{y}.png?key={key}";
}

void LocalTileServer::failTile(int z, int x, int y) { failing_.insert(tileName(z, x, y)); }

void LocalTileServer::clearFailures() { failing_.clear(); }

void LocalTileServer::onConnection() {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            readers_.erase(s);
            s->deleteLater();
        });
    }
}

void LocalTileServer::onData(QTcpSocket* s) {
    dev::RequestReader& reader = readers_[s];
    reader.feed(s->readAll());
    const auto state = reader.poll();
    if (state == dev::RequestReader::State::NeedMore) return;
    if (state == dev::RequestReader::State::Refused)
        s->write(response(reader.refusalStatus(), "text/plain", dev::statusText(reader.refusalStatus()) + "\n"));
    else s->write(answer(reader.take()));
    readers_.erase(s);
    s->disconnectFromHost();
}

QByteArray LocalTileServer::answer(const dev::WireRequest& request) {
    if (request.method != "GET") return response(405, "text/plain", "GET only\n");
    static const QRegularExpression path(R"(^/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png(\?.*)?$)");
    const QRegularExpressionMatch m = path.match(QString::fromLatin1(request.target));
    if (!m.hasMatch()) return response(404, "text/plain", "no such tile\n");
    const int z = m.captured(1).toInt(), x = m.captured(2).toInt(), y = m.captured(3).toInt();
    if (z > 22 || x >= (1 << z) || y >= (1 << z)) return response(404, "text/plain", "no such tile\n");
    if (m.captured(4).size() > 1) lastKey_ = QUrlQuery(m.captured(4).mid(1)).queryItemValue("key", QUrl::FullyDecoded);
    const QString name = tileName(z, x, y);
    if (failing_.contains(name)) {
        ++failedCount_;
        return response(500, "text/plain", "tile failed on purpose\n");
    }
    auto it = pngs_.find(name);
    if (it == pngs_.end()) {
        if (pngs_.size() > 4096) pngs_.clear();  // a long local session pans over many tiles
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        drawTile(z, x, y, labels_).save(&b, "PNG");
        it = pngs_.insert(name, png);
    }
    ++served_;
    return response(200, "image/png", *it, true);
}

// The street map is laid out once in world pixels of the closest zoom (18) and drawn at every
// zoom from that one plan, so a place looks the same zoomed in and out and features shrink with
// the zoom: blocks of houses between streets, wider avenues every fifth street, parks, and a
// river that avenues cross on bridges. Narrow things fade out as the map zooms away.
QImage LocalTileServer::drawTile(int z, int x, int y, bool labels) {
    QImage img(kTile, kTile, QImage::Format_RGB32);
    img.fill(kLand);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::ldexp(1.0, kPlanZoom - z);  // plan units per tile pixel
    const double u0x = double(x) * kTile * s, u0y = double(y) * kTile * s;
    const double span = kTile * s;
    auto px = [&](double ux, double uy) { return QPointF((ux - u0x) / s, (uy - u0y) / s); };
    auto rectOf = [&](double ux, double uy, double uw, double uh) {
        return QRectF(px(ux, uy), QSizeF(uw / s, uh / s));
    };
    const qint64 bx0 = qint64(std::floor(u0x / kBlock)) - 1, bx1 = qint64(std::floor((u0x + span) / kBlock)) + 1;
    const qint64 by0 = qint64(std::floor(u0y / kBlock)) - 1, by1 = qint64(std::floor((u0y + span) / kBlock)) + 1;
    p.setPen(Qt::NoPen);

    // Blocks: houses on their lots when near, a plain built-up tint from further away.
    if (z >= 15) {
        for (qint64 by = by0; by <= by1; ++by) {
            for (qint64 bx = bx0; bx <= bx1; ++bx) {
                if (isParkBlock(bx, by)) continue;
                const double inset = kMinorWidth / 2 + 4;
                const double ux = bx * kBlock + inset, uy = by * kBlock + inset, side = kBlock - 2 * inset;
                p.setBrush(kBlockFill);
                p.drawRect(rectOf(ux, uy, side, side));
                if (z < 16) continue;
                // Two rows of houses, each lot split where the block's hash says.
                const quint32 h = mix(bx, by);
                const int lots = 2 + int(h % 3);
                p.setBrush(kHouse);
                p.setPen(z >= 17 ? QPen(kHouseEdge, 1) : Qt::NoPen);
                for (int row = 0; row < 2; ++row) {
                    const double depth = side * (0.36 + 0.05 * ((h >> (4 + row)) & 1));
                    const double top = row == 0 ? uy + 6 : uy + side - depth - 6;
                    for (int i = 0; i < lots; ++i) {
                        const double lw = (side - 12) / lots;
                        p.drawRect(rectOf(ux + 6 + i * lw + 3, top, lw - 6, depth));
                    }
                }
                p.setPen(Qt::NoPen);
            }
        }
    }
    // Single-block parks, while they are big enough to see.
    p.setBrush(kPark);
    for (qint64 by = by0; z >= 15 && by <= by1; ++by)
        for (qint64 bx = bx0; bx <= bx1; ++bx)
            if (isParkBlock(bx, by)) p.drawRect(rectOf(bx * kBlock, by * kBlock, kBlock, kBlock));

    // Streets: a casing under the road; minor streets only while they are wide enough to see.
    auto streets = [&](bool avenues) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int axis = 0; axis < 2; ++axis) {
                // Far out only every fifth avenue is drawn, and nothing once even those crowd.
                qint64 step = 1;
                if (avenues) step = kAvenueWidth / s >= 0.9 ? kAvenueEvery : kAvenueEvery * kAvenueEvery;
                else if (kMinorWidth / s < 1.6) continue;
                if (step * kBlock / s < 8) continue;
                const qint64 from = floorDiv(axis == 0 ? bx0 : by0, step) * step, to = axis == 0 ? bx1 : by1;
                for (qint64 i = from; i <= to; i += step) {
                    const bool avenue = i % kAvenueEvery == 0;
                    if (avenue != avenues) continue;
                    const bool boulevard = i % (kAvenueEvery * kAvenueEvery) == 0;
                    const double width = (boulevard ? kBoulevardWidth : avenue ? kAvenueWidth : kMinorWidth) / s;
                    if (width < (avenue ? 0.9 : 1.6)) continue;
                    const double w =
                        std::max(width, boulevard ? 2.6 : 1.2) + (pass == 0 ? std::clamp(width * 0.25, 0.6, 2.5) : 0);
                    QColor c = pass == 0 ? (avenue ? kAvenueEdge : kStreetEdge) : (avenue ? kAvenue : kStreet);
                    p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap));
                    const double at = (double(i) * kBlock - (axis == 0 ? u0x : u0y)) / s;
                    if (axis == 0) p.drawLine(QPointF(at, -4), QPointF(at, kTile + 4));
                    else p.drawLine(QPointF(-4, at), QPointF(kTile + 4, at));
                }
            }
        }
    };
    streets(false);
    // Big parks over a few blocks of an avenue cell, with a pond; only avenues cross them.
    const bool parksShow = kAvenueEvery * kBlock / s >= 6;
    for (qint64 cy = floorDiv(by0, kAvenueEvery); parksShow && cy <= floorDiv(by1, kAvenueEvery); ++cy) {
        for (qint64 cx = floorDiv(bx0, kAvenueEvery); cx <= floorDiv(bx1, kAvenueEvery); ++cx) {
            QRectF park;
            if (!bigPark(cx, cy, park)) continue;
            p.setPen(Qt::NoPen);
            p.setBrush(kPark);
            const QRectF r = rectOf(park.x(), park.y(), park.width(), park.height());
            p.drawRoundedRect(r, 6 / s + 1, 6 / s + 1);
            p.setBrush(kWater);
            const QRectF pond = rectOf(park.x() + park.width() * 0.55, park.y() + park.height() * 0.25,
                                       park.width() * 0.3, park.height() * 0.4);
            p.drawEllipse(pond);
            if (z >= 16) {
                p.setPen(QPen(kPath, std::max(1.0, 5 / s), Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawLine(r.topLeft() + QPointF(r.width() * 0.1, r.height() * 0.9), r.center());
                p.drawEllipse(r.center(), r.width() * 0.18, r.height() * 0.18);
            }
        }
    }
    // The river winds west to east; minor streets end at its banks.
    const qint64 k0 = qint64(std::floor((u0y - kRiverReach - kRiverOffset) / kRiverEvery));
    const qint64 k1 = qint64(std::floor((u0y + span + kRiverReach - kRiverOffset) / kRiverEvery));
    for (qint64 k = k0; kRiverEvery / s >= 8 && k <= k1; ++k) {
        QPainterPath river;
        const int steps = 48;
        for (int i = 0; i <= steps; ++i) {
            const double ux = u0x - kRiverWidth + (span + 2 * kRiverWidth) * i / steps;
            const QPointF q = px(ux, riverY(ux, k));
            i == 0 ? river.moveTo(q) : river.lineTo(q);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kWaterEdge, std::max(2.5, kRiverWidth / s + 3), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(river);
        p.setPen(QPen(kWater, std::max(2.0, kRiverWidth / s), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(river);
    }
    streets(true);

    if (labels) {
        p.setPen(QColor(0x9A, 0x94, 0x8A));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, kTile - 1, kTile - 1));
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QPointF(4, kTile - 4), tileName(z, x, y));
    }
    return img;
}

QImage LocalTileServer::drawArea(int z, QPointF centre, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(kLand);
    QPainter p(&img);
    const QPointF corner = centre - QPointF(size.width() / 2.0, size.height() / 2.0);
    const int n = 1 << z;
    const int tx0 = int(std::floor(corner.x() / kTile)), tx1 = int(std::floor((corner.x() + size.width()) / kTile));
    const int ty0 = int(std::floor(corner.y() / kTile)), ty1 = int(std::floor((corner.y() + size.height()) / kTile));
    for (int ty = std::max(ty0, 0); ty <= std::min(ty1, n - 1); ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            p.drawImage(QPointF(tx * double(kTile) - corner.x(), ty * double(kTile) - corner.y()),
                        drawTile(z, ((tx % n) + n) % n, ty));
    return img;
}

}  // namespace quorvel
