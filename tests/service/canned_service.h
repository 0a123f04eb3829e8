#pragma once
// Test helper: a local HTTP server on 127.0.0.1 that answers each exchange with a body the test
// sets, for answers the game service itself would never give (12 games in the totals and three
// in the history, odd trophy texts, broken markup, one picture late and another missing).

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "tools/lib/http_wire.h"

namespace quorvel::testing {

class CannedService {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/plain";
        QByteArray body;
        bool hangUp = false;  // closes the connection without an answer
        int lateMs = 0;       // real milliseconds before the answer goes out
    };

    CannedService() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    QString baseAddress() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()); }

    // Keys: the profile script's var1 ("getprofile", "getgames") or "upload/" + file name.
    void set(const QString& key, Reply r) { replies_[key] = std::move(r); }
    void setText(const QString& key, const QByteArray& body) { set(key, Reply{200, "text/plain", body}); }
    const std::vector<dev::WireRequest>& requests() const { return requests_; }
    std::vector<QString> keys() const {
        std::vector<QString> out;
        for (const auto& r : requests_) out.push_back(keyOf(r));
        return out;
    }

    static QString keyOf(const dev::WireRequest& r) {
        const QString path = QString::fromLatin1(r.path);
        if (path.startsWith("/tarvolin/upload/")) return "upload/" + path.mid(17);
        if (path == "/tarvolin/pp.php5") return dev::formField(dev::decodeFormFields(r.query), "var1").value_or("");
        return path;
    }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            auto reader = std::make_shared<dev::RequestReader>();
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, reader] {
                reader->feed(s->readAll());
                if (reader->poll() != dev::RequestReader::State::Ready) return;
                const dev::WireRequest r = reader->take();
                requests_.push_back(r);
                const auto it = replies_.find(keyOf(r));
                const Reply reply = it == replies_.end() ? Reply{404, "text/plain", "not here"} : it->second;
                if (reply.hangUp) {
                    s->abort();
                    return;
                }
                const QByteArray bytes = dev::answerBytes(reply.status, reply.contentType, reply.body, false);
                QPointer<QTcpSocket> guard(s);
                QTimer::singleShot(reply.lateMs, s, [guard, bytes] {
                    if (!guard) return;
                    guard->write(bytes);
                    guard->disconnectFromHost();
                });
            });
        }
    }
    QTcpServer server_;
    std::map<QString, Reply> replies_;
    std::vector<dev::WireRequest> requests_;
};

}  // namespace quorvel::testing
