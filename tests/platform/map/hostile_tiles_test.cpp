// Tile servers that misbehave, on 127.0.0.1: endless or huge answers, silence, redirects to
// another origin, and a service key shaped like an address.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <optional>

#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "platform/testing/test_runtime.h"
#include "tools/lib/tile_server.h"

namespace qv {
namespace {

// Answers every request the way it is told; GET /tiles/... is always a good tile.
class HostileTileServer {
public:
    // Endless and DeclaredHuge differ in what the header gives away. Endless has no
    // Content-Length, so a client learns the size only by counting bytes as they arrive, while
    // DeclaredHuge announces 104857600 bytes before the first one.
    enum class Mode { Endless, DeclaredHuge, Silent, Redirect };
    Mode mode = Mode::Silent;
    QByteArray location;                                    // Redirect: where to
    // The cap is below the 104857600 bytes DeclaredHuge announces, so that body is never
    // completed: past the cap the connection just goes quiet.
    static constexpr qint64 kMaxSent = 64LL * 1024 * 1024;  // keeps an endless answer finite

    HostileTileServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    // Port 0 lets the system pick a free port, so several servers can run side by side. The port
    // is known only after this call, so origin() must not be used before it.
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    QString origin() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()); }
    int requests() const { return requests_; }
    qint64 bodyBytesSent() const { return sent_; }

private:
    // One signal may stand for several waiting connections, hence the loop until none is left.
    // Each socket deletes itself once it disconnects.
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // A request head can arrive in several pieces, so each connection gathers its own
            // bytes here. The handler's copies of the pointer share one buffer.
            auto in = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, in] {
                *in += s->readAll();
                if (!in->contains("\r\n\r\n")) return;
                ++requests_;
                // "GET /big.png HTTP/1.1" split at spaces gives "/big.png" at index 1. value()
                // yields an empty path if there is no second word, where at() would be out of
                // range.
                const QByteArray path = in->split(' ').value(1);
                in->clear();
                answer(s, path);
            });
        }
    }
    void answer(QTcpSocket* s, const QByteArray& path) {
        // This comes before the mode is looked at, so a redirect to this same server ends in a
        // good tile although the mode is still Redirect.
        if (path.startsWith("/tiles/")) {
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            quorvel::LocalTileServer::drawTile(1, 0, 0).save(&b, "PNG");
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                     "\r\nConnection: close\r\n\r\n" + png);
            s->disconnectFromHost();
            return;
        }
        switch (mode) {
        // The socket stays open without a byte sent, so only the client can end the wait.
        case Mode::Silent: return;
        case Mode::Redirect:
            s->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        case Mode::DeclaredHuge:
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 104857600\r\n\r\n");
            break;
        case Mode::Endless: s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"); break;
        }
        // Body bytes as fast as the client takes them, one block whenever the last has gone.
        QPointer<QTcpSocket> g(s);
        // Writing only when nothing is queued keeps at most one block in the socket's own buffer,
        // so sent_ follows what the client takes. It still counts bytes handed to the socket, not
        // bytes the client has read.
        auto more = [this, g] {
            if (!g || g->bytesToWrite() > 0 || sent_ >= kMaxSent) return;
            const QByteArray block(64 * 1024, '\x42');
            g->write(block);
            sent_ += block.size();
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
        // If the header is still queued, this call does nothing and bytesWritten starts the body;
        // if it has already gone, this call sends the first block.
        more();
    }

    QTcpServer server_;
    int requests_ = 0;
    // Summed over all connections and not reset when the mode changes.
    qint64 sent_ = 0;
};

// ok is false both for a failed load and for no answer at all, so tests check answered first.
struct Outcome {
    bool answered = false;
    bool ok = false;
};

// Fetches one tile and waits (real time, bounded) for its answer.
Outcome fetchOne(TestRuntime& t, TileLoader& loader, const QString& url, int waitMs) {
    // The callback writes to out by reference, so it must not run once this function has returned;
    // this function's hold on guard ends there too.
    auto guard = std::make_shared<int>(0);
    Outcome out;
    loader.fetch(TileLoader::Request{url, url, false}, guard, [&out](bool ok, const QImage&) {
        out.answered = true;
        out.ok = ok;
    });
    // The test server lives on this thread and can accept and answer only while the loop below
    // pumps events. When the time is up, out goes back with answered still false.
    QElapsedTimer clock;
    clock.start();
    while (!out.answered && clock.elapsed() < waitMs) t.pumpEvents(10);
    return out;
}

class HostileTilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    TestRuntime t;
    HostileTileServer server;
};

TEST_F(HostileTilesTest, AnAnswerPastTheTileLimitIsDroppedAsItComes) {
    for (const auto mode : {HostileTileServer::Mode::Endless, HostileTileServer::Mode::DeclaredHuge}) {
        server.mode = mode;
        // 60000 ms is three times the 20000 ms that fetchOne waits, so an answer within the wait
        // cannot come from the time-out.
        TileLoader loader(TileLoader::Options{10, {}, 0, 60000});  // the time-out plays no part here
        const Outcome o = fetchOne(t, loader, server.origin() + "/big.png", 20000);
        ASSERT_TRUE(o.answered) << "the load did not stop at the limit";
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(loader.pending(), 0);
        // The bound is 32 MiB for both rounds together, as the server's count runs on. It is half
        // of what the server would send to a client that kept reading.
        EXPECT_LT(server.bodyBytesSent(), HostileTileServer::kMaxSent / 2);
    }
}

TEST_F(HostileTilesTest, AStalledTileServerCostsABlankTileAfterTheTimeOut) {
    server.mode = HostileTileServer::Mode::Silent;
    // Here the time-out is the only thing that can end the load. 300 ms against a wait of 10000 ms
    // leaves room for a slow machine.
    TileLoader loader(TileLoader::Options{10, {}, 0, 300});
    const Outcome o = fetchOne(t, loader, server.origin() + "/slow.png", 10000);
    ASSERT_TRUE(o.answered) << "the load was never given up";
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(loader.pending(), 0);
    EXPECT_EQ(TileLoader::pendingEverywhere(), 0);
}

TEST_F(HostileTilesTest, RedirectsAreFollowedOnlyWithinTheOrigin) {
    HostileTileServer other;
    ASSERT_TRUE(other.listen());
    // The mode does not matter for the third case: its path starts with /tiles/, which gets a good
    // tile in every mode. A loader that followed the redirect would report ok and fail the check.
    other.mode = HostileTileServer::Mode::Silent;
    struct Case {
        QString to;
        bool loads;
    };
    // section(':', -1) takes the port off the end of the origin. The last case thus reaches the
    // same server under another host name, which makes it another origin.
    const Case cases[] = {
        {server.origin() + "/tiles/1/0/0.png", true},  // same scheme, host and port
        {"/tiles/1/0/0.png", true},                    // relative: same origin
        {other.origin() + "/tiles/1/0/0.png", false},  // another port is another origin
        {"http://localhost:" + server.origin().section(':', -1) + "/tiles/1/0/0.png", false},
    };
    for (const Case& c : cases) {
        server.mode = HostileTileServer::Mode::Redirect;
        server.location = c.to.toUtf8();
        // Each case asks for the same /moved.png, so a loader kept from the case before could
        // answer from memory.
        TileLoader loader(TileLoader::Options{10, {}, 0, 5000});
        const Outcome o = fetchOne(t, loader, server.origin() + "/moved.png", 8000);
        ASSERT_TRUE(o.answered) << c.to.toStdString();
        EXPECT_EQ(o.ok, c.loads) << c.to.toStdString();
    }
    EXPECT_EQ(other.requests(), 0);
}

class MapKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tiles.listen());
        ASSERT_TRUE(cacheDir.isValid());
    }
    // Each call gives a loader with empty memory over the same folder, as a new run of the program
    // would have.
    std::shared_ptr<TileLoader> loader() {
        return std::make_shared<TileLoader>(TileLoader::Options{200, cacheDir.path(), 8 * 1024 * 1024});
    }
    // Every byte the disk cache holds.
    QByteArray diskCacheBytes() const {
        QByteArray all;
        QDirIterator it(cacheDir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    TestRuntime t;
    quorvel::LocalTileServer tiles;
    QTemporaryDir cacheDir;
};

TEST_F(MapKeyTest, TheKeyArrivesWholeAndIsNotKeptInTheDiskCache) {
    // Unescaped, # would start a fragment, & a further parameter, + could be read as a space and
    // %41 as A. The server gets this exact text back only if all of them are escaped.
    const QString key = "Kx9#frag&other=1 +/%41=";
    {
        // A cache left by an earlier version, with the key in an entry's address.
        QNetworkDiskCache old;
        old.setCacheDirectory(cacheDir.path());
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl("http://127.0.0.1:1/tiles/1/0/0.png?key=OldKx9"));
        meta.setSaveToDisk(true);
        QIODevice* dev = old.prepare(meta);
        ASSERT_NE(dev, nullptr);
        dev->write("old tile");
        old.insert(dev);
        // Shows that an address can be found as plain text in the cache files; otherwise the
        // search further down would prove nothing.
        ASSERT_TRUE(diskCacheBytes().contains("OldKx9"));
    }
    {
        // The inner scope ends the view and its loader before the cache files are read.
        MapView v(key, tiles.tileTemplate(), loader());
        v.setCenter(LatLng::make(41.3833, 2.1393), 17);
        ASSERT_TRUE(t.waitNetworkIdle());
        ASSERT_GT(v.tilesLoaded(), 0);
        EXPECT_EQ(v.tilesFailed(), 0);
    }
    EXPECT_EQ(tiles.lastKey(), key);
    const QByteArray cache = diskCacheBytes();
    ASSERT_FALSE(cache.isEmpty());
    // "Kx9" starts the new key and is also part of "OldKx9", so this covers new entries and the
    // one left behind. Its characters need no escaping, so it would be found in an escaped address
    // too.
    EXPECT_FALSE(cache.contains("Kx9")) << "the disk cache keeps the key";

    // The next run finds its tiles on disk, whatever the key.
    const int served = tiles.requestsServed();
    MapView again("another-key", tiles.tileTemplate(), loader());
    again.setCenter(LatLng::make(41.3833, 2.1393), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_GT(again.tilesLoaded(), 0);
    // An unchanged count means that every tile came from disk although the key differs, so entries
    // must be found by an address without the key.
    EXPECT_EQ(tiles.requestsServed(), served);
}

TEST_F(MapKeyTest, AKeyShapedLikeAnAddressCannotSendTheTilesElsewhere) {
    HostileTileServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    const QString tileTemplate = "http://{key}@127.0.0.1:" + QString::number(tiles.port()) + "/tiles/{z}/{x}/{y}.png";
    const QString key = "SECRET@" + elsewhere.origin().mid(7) + "/";
    MapView v(key, tileTemplate, loader());
    v.setCenter(LatLng::make(41.3833, 2.1393), 17);
    ASSERT_TRUE(t.waitNetworkIdle());
    EXPECT_EQ(elsewhere.requests(), 0);
    // The tiles must still be asked for at the right server, so refusing the key altogether would
    // not pass.
    EXPECT_GT(tiles.requestsServed(), 0);
}

}  // namespace
}  // namespace qv
