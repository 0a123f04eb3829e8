// Qt HTTP backend.
#include "platform/net/http_client_qt.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/runtime.h"
#include "platform/time/scheduler.h"

namespace qv {

QByteArray percentEncode(const QString& value) {
    static const char* hex = "0123456789ABCDEF";
    QByteArray out;
    for (const unsigned char c : value.toUtf8()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray encodeForm(const FormFields& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += percentEncode(k) + '=' + percentEncode(v);
    }
    return out;
}

QtHttpClient::QtHttpClient() : nam_(std::make_unique<QNetworkAccessManager>()) {
    // One attempt per exchange: no redirects followed silently to other hosts, no HTTP/2 upgrade.
    nam_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() {
    *alive_ = false;
}

void QtHttpClient::send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) {
    QNetworkRequest req{QUrl(request.url)};
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!request.contentType.isEmpty()) req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto& [k, v] : request.headers) req.setRawHeader(k, v);
    QNetworkReply* reply = request.method == HttpRequest::Method::Post ? nam_->post(req, request.body) : nam_->get(req);
    ++pending_;
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, guard, done = std::move(done), alive] {
        HttpResponse res;
        res.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        res.ok = reply->error() == QNetworkReply::NoError && res.status >= 200 && res.status < 300;
        res.body = reply->readAll();
        if (!res.ok) res.body.clear();
        reply->deleteLater();
        if (alive.expired()) return;
        // Counted as pending until the answer has been handed over.
        rt().scheduler().post([this, guard, done, res, alive] {
            if (alive.expired()) return;
            --pending_;
            if (guard.expired()) return;  // the screen that asked is gone
            done(res);
        });
    });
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
