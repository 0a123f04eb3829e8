// Qt HTTP backend: a small HTTP/1.1 client on QTcpSocket / QSslSocket.
#include "platform/net/http_client_qt.h"

#include <QBuffer>
#include <QImageReader>
#include <QTcpSocket>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include "platform/app/trace.h"
#include "platform/net/http_answer_reader.h"
#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {

// One request on one connection. Finishes exactly once, then deletes itself later.
class Exchange : public QObject {
public:
    using Finish = std::function<void(HttpResponse)>;

    Exchange(QObject* parent, Finish finish) : QObject(parent), finish_(std::move(finish)) {}

    // Builds the whole request before it opens a socket, so a bad address or header costs no
    // connection. After that the socket's signals drive the exchange.
    void start(const HttpRequest& request) {
        const QUrl url(request.url, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) return failLater();
        const bool tls = scheme == "https";
        const int port = url.port(tls ? 443 : 80);

        // What remains is the path and query, as the request line needs them; an address without
        // either asks for "/".
        QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (target.isEmpty()) target = "/";
        QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
        // A colon in the host means an IPv6 address, and the brackets set its colons apart from
        // the one before the port.
        if (host.contains(':')) host = '[' + host + ']';
        if (url.port() != -1) host += ':' + QByteArray::number(port);

        const bool post = request.method == HttpRequest::Method::Post;
        QByteArray out = (post ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        // A line break in a header would end it early and start one of the sender's choosing.
        const auto breaksLine = [](const QByteArray& b) { return b.contains('\r') || b.contains('\n'); };
        if (breaksLine(request.contentType)) return failLater();
        if (!request.contentType.isEmpty()) out += "Content-Type: " + request.contentType + "\r\n";
        for (const auto& [k, v] : request.headers) {
            if (breaksLine(k) || breaksLine(v)) return failLater();
            out += k + ": " + v + "\r\n";
        }
        // Sent for an empty body too, so the server is told 0 and does not wait for more.
        if (post) out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (post) out += request.body;
        // Kept in a member because the write happens later, from a signal.
        out_ = std::move(out);

        if (tls) {
#if QT_CONFIG(ssl)
            // Qt can be built with TLS support and still find no usable TLS library at run time.
            if (!QSslSocket::supportsSsl()) return failLater();
            auto* s = new QSslSocket(this);
            socket_ = s;
            // Wired before connecting, so that an error raised during the connect call is already
            // heard.
            wire();
            s->connectToHostEncrypted(url.host(), quint16(port));  // verifies the peer
            // This signal comes after the handshake and the peer check, so a peer that fails them
            // gets no request.
            QObject::connect(s, &QSslSocket::encrypted, this, [this] { socket_->write(out_); });
#else
            return failLater();
#endif
        } else {
            socket_ = new QTcpSocket(this);
            wire();
            socket_->connectToHost(url.host(), quint16(port));
            QObject::connect(socket_, &QTcpSocket::connected, this, [this] { socket_->write(out_); });
        }
    }

private:
    void wire() {
        QObject::connect(socket_, &QTcpSocket::readyRead, this, [this] { onRead(); });
        QObject::connect(socket_, &QTcpSocket::disconnected, this, [this] { onClosed(); });
        QObject::connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            // A close by the server is reported as an error, yet it may be the normal end of an
            // answer, so the reader decides.
            if (e == QAbstractSocket::RemoteHostClosedError) return onClosed();
            fail();
        });
    }

    void failLater() {
        // The queued call lets start return first, and Qt drops it if the exchange is destroyed
        // before it runs.
        QMetaObject::invokeMethod(
            this, [this] { fail(); }, Qt::QueuedConnection);
    }

    void fail() { end(HttpResponse{}); }

    void end(HttpResponse res) {
        if (done_) return;
        // Set before the socket is aborted, as aborting can signal a disconnect; later calls then
        // return at the top. The slots are cut off for the same reason.
        done_ = true;
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
        }
        // Deletion waits for the event loop because this can run inside a signal of the socket,
        // which is a child of this object.
        deleteLater();
        finish_(std::move(res));
    }

    void onRead() {
        if (done_) return;
        settle(reader_.feed(socket_->readAll()));
    }

    void onClosed() {
        if (done_) return;
        // Bytes still waiting in the socket go in before the close is reported, or the tail of an
        // answer could be lost. The result of feed can be ignored: close returns a settled state
        // unchanged.
        if (socket_) reader_.feed(socket_->readAll());
        settle(reader_.close());
    }

    void settle(HttpAnswerReader::State state) {
        // Done includes statuses such as 404: the response then carries the status with ok false,
        // while a failed exchange reports status 0.
        if (state == HttpAnswerReader::State::Done) end(reader_.response());
        else if (state == HttpAnswerReader::State::Failed) fail();
    }

    Finish finish_;
    QTcpSocket* socket_ = nullptr;
    QByteArray out_;
    HttpAnswerReader reader_;
    bool done_ = false;
};

}  // namespace

QtHttpClient::QtHttpClient() : exchanges_(std::make_unique<QObject>()) {}

QtHttpClient::~QtHttpClient() {
    // Ended before the exchanges go, so callbacks holding this guard return early and do not touch
    // the client.
    life_.end();
    exchanges_.reset();  // closes every connection still open; their answers never come
}

void QtHttpClient::deliver(std::weak_ptr<const void> guard, Done done, HttpResponse res) {
    // Counted as pending until the answer has been handed over.
    rt().scheduler().post([this, guard, done = std::move(done), res = std::move(res), alive = life_.guard()] {
        if (alive.expired()) return;
        // Lowered before the caller's guard is checked; otherwise an asker that has gone would
        // keep pending() above 0 for good.
        --pending_;
        if (guard.expired()) return;  // the screen that asked is gone
        done(res);
    });
}

void QtHttpClient::send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) {
    // Counted before the credentials check, since a refused request also ends in deliver, which
    // counts it down.
    ++pending_;
    if (!mayBeSent(request)) {
        trace("http: a request with credentials was not sent: plain http goes to this machine only");
        return deliver(std::move(guard), std::move(done), HttpResponse{});
    }
    auto* ex = new Exchange(exchanges_.get(),
                            [this, alive = life_.guard(), guard, done = std::move(done)](HttpResponse res) mutable {
                                if (alive.expired()) return;
                                deliver(guard, std::move(done), std::move(res));
                            });
    ex->start(request);
}

void QtHttpClient::loadImage(const QString& url, std::weak_ptr<const void> guard,
                             std::function<void(bool, const QImage&)> done) {
    // The defaults make this a GET without credentials, so mayBeSent lets it go over plain http.
    HttpRequest req;
    req.url = url;
    send(req, guard, [done = std::move(done)](const HttpResponse& r) {
        QImage img;
        if (r.ok) {
            QBuffer buf;
            buf.setData(r.body);
            buf.open(QIODevice::ReadOnly);
            QImageReader reader(&buf);
            // Pictures of the game are 480 x 480; refuse absurd sizes before decoding.
            const QSize size = reader.size();
            if (size.isValid() && size.width() <= 4096 && size.height() <= 4096) img = reader.read();
        }
        // A null image stands for every failure alike: a failed exchange, data that cannot be
        // decoded, or a side above 4096.
        done(!img.isNull(), img);
    });
}

}  // namespace qv
