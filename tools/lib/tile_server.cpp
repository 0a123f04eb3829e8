// Local tile server: a tiny HTTP/1.1 responder over QTcpServer, one request per connection.
#include "tools/lib/tile_server.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace quorvel {

namespace {
constexpr int kTile = 256;
constexpr int kMaxHeaderBytes = 16 * 1024;
constexpr int kStreetSpacing = 96;  // world pixels between streets at every zoom

QByteArray response(int status, const QByteArray& reason, const QByteArray& type, const QByteArray& body, bool cacheable) {
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
    r += "Content-Type: " + type + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += cacheable ? "Cache-Control: max-age=86400\r\n" : "Cache-Control: no-store\r\n";
    r += "Connection: close\r\n\r\n";
    return r + body;
}

// A stable small hash of a block, for where parks and wide roads go.
quint32 mix(qint64 a, qint64 b) {
    quint64 h = quint64(a) * 0x9E3779B97F4A7C15ull ^ (quint64(b) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return quint32(h >> 32);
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

void LocalTileServer::failTile(int z, int x, int y) { failing_.insert(QString("%1/%2/%3").arg(z).arg(x).arg(y)); }

void LocalTileServer::clearFailures() { failing_.clear(); }

void LocalTileServer::onConnection() {
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            buffers_.remove(s);
            s->deleteLater();
        });
    }
}

void LocalTileServer::onData(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buf.size() > kMaxHeaderBytes) {
            s->write(response(431, "Request Header Fields Too Large", "text/plain", "too large\n", false));
            s->disconnectFromHost();
        }
        return;
    }
    const QByteArray requestLine = buf.left(buf.indexOf("\r\n"));
    buf.clear();
    s->write(answer(requestLine));
    s->disconnectFromHost();
}

QByteArray LocalTileServer::answer(const QByteArray& requestLine) {
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0] != "GET") return response(405, "Method Not Allowed", "text/plain", "GET only\n", false);
    static const QRegularExpression path(R"(^/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png(\?.*)?$)");
    const QRegularExpressionMatch m = path.match(QString::fromLatin1(parts[1]));
    if (!m.hasMatch()) return response(404, "Not Found", "text/plain", "no such tile\n", false);
    const int z = m.captured(1).toInt(), x = m.captured(2).toInt(), y = m.captured(3).toInt();
    if (z > 22 || x >= (1 << z) || y >= (1 << z)) return response(404, "Not Found", "text/plain", "no such tile\n", false);
    if (m.captured(4).size() > 1) lastKey_ = QUrlQuery(m.captured(4).mid(1)).queryItemValue("key", QUrl::FullyDecoded);
    const QString name = QString("%1/%2/%3").arg(z).arg(x).arg(y);
    if (failing_.contains(name)) {
        ++failedCount_;
        return response(500, "Internal Server Error", "text/plain", "tile failed on purpose\n", false);
    }
    auto it = pngs_.find(name);
    if (it == pngs_.end()) {
        if (pngs_.size() > 4096) pngs_.clear();  // a long local session pans over many tiles
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        drawTile(z, x, y).save(&b, "PNG");
        it = pngs_.insert(name, png);
    }
    ++served_;
    return response(200, "OK", "image/png", *it, true);
}

QImage LocalTileServer::drawTile(int z, int x, int y) {
    QImage img(kTile, kTile, QImage::Format_RGB32);
    img.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 wx = qint64(x) * kTile, wy = qint64(y) * kTile;  // tile corner in world pixels
    // Parks: some blocks are green.
    const qint64 bx0 = wx / kStreetSpacing, by0 = wy / kStreetSpacing;
    for (qint64 by = by0; by <= (wy + kTile) / kStreetSpacing; ++by) {
        for (qint64 bx = bx0; bx <= (wx + kTile) / kStreetSpacing; ++bx) {
            if (mix(bx + z * 7919, by) % 7 != 0) continue;
            p.fillRect(QRectF(bx * kStreetSpacing - wx + 8, by * kStreetSpacing - wy + 8, kStreetSpacing - 16,
                              kStreetSpacing - 16),
                       QColor(0xC8, 0xE6, 0xC0));
        }
    }
    // Streets: a grey casing under a white road, every few a wider yellow avenue.
    for (int pass = 0; pass < 2; ++pass) {
        for (qint64 i = wx / kStreetSpacing; i <= (wx + kTile) / kStreetSpacing; ++i) {
            const bool avenue = i % 5 == 0;
            const double w = (avenue ? 10 : 6) + (pass == 0 ? 2 : 0);
            p.setPen(QPen(pass == 0 ? QColor(0xBD, 0xB8, 0xB0) : (avenue ? QColor(0xFC, 0xE0, 0x8A) : Qt::white), w));
            const double sx = double(i * kStreetSpacing - wx);
            p.drawLine(QPointF(sx, -8), QPointF(sx, kTile + 8));
        }
        for (qint64 j = wy / kStreetSpacing; j <= (wy + kTile) / kStreetSpacing; ++j) {
            const bool avenue = j % 5 == 0;
            const double w = (avenue ? 10 : 6) + (pass == 0 ? 2 : 0);
            p.setPen(QPen(pass == 0 ? QColor(0xBD, 0xB8, 0xB0) : (avenue ? QColor(0xFC, 0xE0, 0x8A) : Qt::white), w));
            const double sy = double(j * kStreetSpacing - wy);
            p.drawLine(QPointF(-8, sy), QPointF(kTile + 8, sy));
        }
    }
    p.setPen(QColor(0x9A, 0x94, 0x8A));
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QPointF(4, kTile - 4), QString("%1/%2/%3").arg(z).arg(x).arg(y));
    return img;
}

}  // namespace quorvel
