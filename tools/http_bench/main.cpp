// HTTP reader benchmark: a local server on 127.0.0.1 feeds chunked answers of one-byte chunks,
// and the game's HTTP client reads them. The cost per byte of a long answer against a short one
// shows whether reading stays linear (a ratio near 1) or reads framing again and again (grows
// with the length).
//   http_bench [--chunks=N]   the short answer's one-byte chunks (65536); the long one has 4 times as many
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/net/http_client.h"
#include "platform/runtime.h"
#include "platform/testing/test_runtime.h"

namespace {

// Answers every request with `chunks` chunks of one byte, written in large pieces.
class ChunkServer {
public:
    explicit ChunkServer(int chunks) : chunks_(chunks) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    QString address() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()) + "/chunks"; }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            auto in = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, in] {
                *in += s->readAll();
                if (!in->contains("\r\n\r\n")) return;
                in->clear();
                QByteArray piece;
                for (int i = 0; i < 4096; ++i) piece += "1\r\nx\r\n";
                s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
                for (int left = chunks_; left > 0; left -= 4096) s->write(left >= 4096 ? piece : piece.left(6 * left));
                s->write("0\r\n\r\n");
                s->disconnectFromHost();
            });
        }
    }
    QTcpServer server_;
    int chunks_;
};

// Milliseconds per thousand body bytes for one answer of `chunks` one-byte chunks; -1 on failure.
double msPerKilobyte(qv::TestRuntime& t, int chunks) {
    ChunkServer server(chunks);
    if (!server.listen()) return -1;
    auto guard = std::make_shared<int>(0);
    std::optional<qv::HttpResponse> got;
    qv::HttpRequest request;
    request.url = server.address();
    QElapsedTimer clock;
    clock.start();
    qv::rt().http().send(request, guard, [&got](const qv::HttpResponse& r) { got = r; });
    t.waitNetworkIdle(120000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!got || !got->ok || got->body.size() != chunks) return -1;
    return ms / (chunks / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    int chunks = 65536;
    for (const QString& a : app.arguments().mid(1))
        if (a.startsWith("--chunks=")) chunks = std::max(4096, a.mid(9).toInt());
    qv::TestRuntime t;
    msPerKilobyte(t, 4096);  // warm-up: connections, buffers
    const double shortAnswer = msPerKilobyte(t, chunks);
    const double longAnswer = msPerKilobyte(t, 4 * chunks);
    if (shortAnswer <= 0 || longAnswer <= 0) {
        std::fprintf(stderr, "http_bench: an answer did not come whole\n");
        return 1;
    }
    std::printf("%-34s %7.4f ms per KB for %d chunks, %7.4f for %d: long/short %.2f\n", "one-byte chunked answer",
                shortAnswer, chunks, longAnswer, 4 * chunks, longAnswer / shortAnswer);
    return 0;
}
