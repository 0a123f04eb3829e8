#pragma once
// HTTP on Qt sockets: one attempt per exchange, answers posted to the scheduler.
//
// Each exchange opens its own connection ("Connection: close"), writes the request once and
// reads one answer. Why not QNetworkAccessManager: with Qt 6.4 it sends a POST a second time by
// itself when the server closes the connection before answering (we measured it against a
// server that does), which would hand a score in twice, and no request attribute turns that
// off. Redirects are refused by choice, not for want of support: a 3xx is an I/O error, so a
// password or a score never follows an answer to another address.
// Answers are read by HttpAnswerReader (limits there); credentials go only where mayBeSent allows.

#include <QObject>
#include <memory>

#include "platform/base/lifetime_token.h"
#include "platform/net/http_client.h"

namespace qv {

class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    void send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) override;
    void loadImage(const QString& url, std::weak_ptr<const void> guard,
                   std::function<void(bool ok, const QImage& image)> done) override;
    int pending() const override { return pending_; }

private:
    void deliver(std::weak_ptr<const void> guard, Done done, HttpResponse res);
    std::unique_ptr<QObject> exchanges_;  // parent of the exchanges under way
    int pending_ = 0;
    LifetimeToken life_;
};

}  // namespace qv
