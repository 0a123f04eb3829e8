#pragma once
// A street-map tile server of our own on 127.0.0.1 for tests, the headless driver and local play.
//
// Serves GET /tiles/{z}/{x}/{y}.png with a generated picture: a street grid laid out in world
// pixels, so neighbouring tiles meet, with a few parks and the tile's name in a corner. Chosen
// tiles can be made to fail. Runs on the calling thread's Qt event loop.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <tuple>

class QTcpServer;
class QTcpSocket;

namespace quorvel {

class LocalTileServer : public QObject {
public:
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

    // The picture served for a tile.
    static QImage drawTile(int z, int x, int y);

private:
    void onConnection();
    void onData(QTcpSocket* s);
    QByteArray answer(const QByteArray& requestLine);

    QTcpServer* server_;
    QSet<QString> failing_;
    QHash<QString, QByteArray> pngs_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int served_ = 0;
    int failedCount_ = 0;
    QString lastKey_;
};

}  // namespace quorvel
