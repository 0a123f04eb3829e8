#pragma once
// A street-map tile server of our own on 127.0.0.1 for tests, the headless driver and local play.
//
// Serves GET /tiles/{z}/{x}/{y}.png with a generated street map: one town plan (blocks of houses,
// streets and avenues, parks, a river) drawn at the tile's zoom, so neighbouring tiles meet and
// zooming out shows the same place smaller. With debug labels each tile carries its name and
// edge. Chosen tiles can be made to fail. Runs on the calling thread's Qt event loop.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <tuple>
#include <unordered_map>

#include "tools/lib/http_wire.h"

class QTcpServer;
class QTcpSocket;

namespace quorvel {

class LocalTileServer : public QObject {
public:
    // The town plan is laid out in world pixels of this zoom (about half a metre each at mid
    // latitudes), with a street every kBlock of them.
    static constexpr int kPlanZoom = 18;
    static constexpr double kBlock = 220;

    LocalTileServer();
    ~LocalTileServer() override;

    // Listens on 127.0.0.1 (port 0: any free port). Returns false when the port is taken.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // The tile address template for the setting mapTileAddress.
    QString tileTemplate() const;

    // Answers 500 for this tile from now on (until cleared).
    void failTile(int z, int x, int y);
    void clearFailures();

    int requestsServed() const { return served_; }
    int requestsFailed() const { return failedCount_; }
    // The key of the last request (its "key" query value), for tests that check it came through.
    QString lastKey() const { return lastKey_; }

    // Tiles carry their z/x/y name and edge from now on (off unless asked for).
    void setDebugLabels(bool on) {
        labels_ = on;
        pngs_.clear();
    }

    // The picture served for a tile.
    static QImage drawTile(int z, int x, int y, bool labels = false);
    // The map at zoom z around a world pixel of that zoom, as the tiles show it.
    static QImage drawArea(int z, QPointF centre, QSize size);

private:
    void onConnection();
    void onData(QTcpSocket* s);
    QByteArray answer(const dev::WireRequest& request);

    QTcpServer* server_;
    QSet<QString> failing_;
    QHash<QString, QByteArray> pngs_;
    std::unordered_map<QTcpSocket*, dev::RequestReader> readers_;
    int served_ = 0;
    int failedCount_ = 0;
    QString lastKey_;
    bool labels_ = false;
};

}  // namespace quorvel
