// Qt HTTP backend: a small HTTP/1.1 client on QTcpSocket / QSslSocket.
#include "platform/net/http_client_qt.h"

#include <QBuffer>
#include <QImageReader>
#include <QTcpSocket>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

namespace {

// One request on one connection. Finishes exactly once, then deletes itself later.
class Exchange : public QObject {
public:
    using Finish = std::function<void(HttpResponse)>;

    Exchange(QObject* parent, Finish finish) : QObject(parent), finish_(std::move(finish)) {}

    void start(const HttpRequest& request) {
        const QUrl url(request.url, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) return failLater();
        const bool tls = scheme == "https";
        const int port = url.port(tls ? 443 : 80);

        QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (target.isEmpty()) target = "/";
        QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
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
        if (post) out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (post) out += request.body;
        out_ = std::move(out);

        if (tls) {
#if QT_CONFIG(ssl)
            if (!QSslSocket::supportsSsl()) return failLater();
            auto* s = new QSslSocket(this);
            socket_ = s;
            wire();
            s->connectToHostEncrypted(url.host(), quint16(port));  // verifies the peer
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
            if (e == QAbstractSocket::RemoteHostClosedError) return onClosed();
            fail();
        });
    }

    void failLater() {
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
    }

    void fail() { end(HttpResponse{}); }

    void end(HttpResponse res) {
        if (done_) return;
        done_ = true;
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
        }
        deleteLater();
        finish_(std::move(res));
    }

    void onRead() {
        if (done_) return;
        in_ += socket_->readAll();
        if (in_.size() > QtHttpClient::kMaxAnswerBytes + QtHttpClient::kMaxAnswerHeaderBytes) return fail();
        parse(false);
    }

    void onClosed() {
        if (done_) return;
        if (socket_) in_ += socket_->readAll();
        parse(true);
        if (!done_) fail();  // the connection closed before the whole answer came
    }

    // Reads as far as the bytes go; closed: no more bytes will come.
    void parse(bool closed) {
        for (;;) {
            if (status_ == 0) {
                const qsizetype end = in_.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (in_.size() > QtHttpClient::kMaxAnswerHeaderBytes) fail();
                    return;
                }
                if (!readHead(in_.left(end))) return fail();
                in_.remove(0, end + 4);
                if (status_ >= 100 && status_ < 200) {  // an interim answer: the real one follows
                    status_ = 0;
                    continue;
                }
            }
            break;
        }
        QByteArray body;
        if (chunked_) {
            // Whole chunks leave the buffer as they are read, so every byte is looked at once
            // however finely a server cuts its answer.
            qsizetype pos = 0;
            bool last = false;
            for (;;) {
                const qsizetype lineEnd = in_.indexOf("\r\n", pos);
                if (lineEnd < 0) break;
                QByteArray sizeText = in_.mid(pos, lineEnd - pos);
                if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
                bool ok = false;
                const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0 || size > QtHttpClient::kMaxAnswerBytes) return fail();
                if (size == 0) {  // trailers are not read
                    last = true;
                    break;
                }
                if (in_.size() < lineEnd + 2 + size + 2) break;
                if (in_.mid(lineEnd + 2 + size, 2) != "\r\n") return fail();  // the framing is lost
                body_ += in_.mid(lineEnd + 2, size);
                if (body_.size() > QtHttpClient::kMaxAnswerBytes) return fail();
                pos = lineEnd + 2 + size + 2;
            }
            in_.remove(0, pos);
            if (!last) return;
            body = std::move(body_);
        } else if (length_ >= 0) {
            if (in_.size() < length_) return;
            body = in_.left(length_);
        } else {
            if (!closed) return;  // the answer runs to the end of the connection
            body = in_;
        }
        HttpResponse res;
        res.status = status_;
        res.ok = status_ >= 200 && status_ < 300;
        if (res.ok) res.body = std::move(body);
        end(std::move(res));
    }

    bool readHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray statusLine = lines.first().trimmed();
        if (!statusLine.startsWith("HTTP/1.")) return false;
        const QList<QByteArray> parts = statusLine.split(' ');
        if (parts.size() < 2 || parts[1].size() != 3) return false;
        bool ok = false;
        status_ = parts[1].toInt(&ok);
        if (!ok || status_ < 100) return false;
        length_ = -1;
        chunked_ = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) return false;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                const qlonglong n = value.toLongLong(&ok);
                if (!ok || n < 0 || n > QtHttpClient::kMaxAnswerBytes) return false;
                if (length_ >= 0 && length_ != n) return false;  // two lengths: no telling where it ends
                length_ = qsizetype(n);
            } else if (name == "transfer-encoding") {
                chunked_ = value.toLower().endsWith("chunked");
            }
        }
        if (status_ == 204 || status_ == 304) length_ = 0;
        return true;
    }

    Finish finish_;
    QTcpSocket* socket_ = nullptr;
    QByteArray out_;
    QByteArray in_;
    QByteArray body_;  // chunked: the chunks read so far
    int status_ = 0;
    qsizetype length_ = -1;
    bool chunked_ = false;
    bool done_ = false;
};

}  // namespace

QtHttpClient::QtHttpClient()
    : exchanges_(std::make_unique<QObject>()) {}

QtHttpClient::~QtHttpClient() {
    life_.end();
    exchanges_.reset();  // closes every connection still open; their answers never come
}

void QtHttpClient::deliver(std::weak_ptr<const void> guard, Done done, HttpResponse res) {
    // Counted as pending until the answer has been handed over.
    rt().scheduler().post([this, guard, done = std::move(done), res = std::move(res), alive = life_.guard()] {
        if (alive.expired()) return;
        --pending_;
        if (guard.expired()) return;  // the screen that asked is gone
        done(res);
    });
}

void QtHttpClient::send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) {
    ++pending_;
    auto* ex = new Exchange(exchanges_.get(), [this, alive = life_.guard(), guard, done = std::move(done)](HttpResponse res) mutable {
        if (alive.expired()) return;
        deliver(guard, std::move(done), std::move(res));
    });
    ex->start(request);
}

void QtHttpClient::loadImage(const QString& url, std::weak_ptr<const void> guard,
                             std::function<void(bool, const QImage&)> done) {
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
        done(!img.isNull(), img);
    });
}

}  // namespace qv
