#pragma once
// HTTP exchanges with the game service and picture loading.
//
// Every exchange is one attempt: no retry, no time-out of our own. Answers always arrive later,
// through the scheduler's deferred calls, never inside the call that started the exchange.
// A transport or TLS failure and any status outside 2xx are I/O errors.
// Never trace bodies, form values or headers.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

struct HttpResponse {
    bool ok = false;  // false: I/O error (transport, TLS, status outside 2xx, undecodable picture)
    int status = 0;   // HTTP status when one was received
    QByteArray body;
};

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QString url;
    Headers headers;         // extra headers, in order
    QByteArray body;         // POST body (already encoded)
    QByteArray contentType;  // POST content type
    // The request carries a password or the like: it goes only where isSecureOrLoopback allows,
    // else it ends as an I/O error without a byte sent.
    bool carriesCredentials = false;
};

// True for https, or plain http to this machine's loopback: the only ways a password or a
// service key may travel.
bool isSecureOrLoopback(const QUrl& url);
// False for a request that carries credentials to an address where they would travel in clear.
bool mayBeSent(const HttpRequest& request);

class HttpClient {
public:
    virtual ~HttpClient() = default;
    using Done = std::function<void(const HttpResponse&)>;
    // The callback runs later on the event loop unless the guard has expired by then.
    virtual void send(const HttpRequest& request, std::weak_ptr<const void> guard, Done done) = 0;
    // Loads a picture (JPEG) from an address; an undecodable answer is an I/O error.
    virtual void loadImage(const QString& url, std::weak_ptr<const void> guard,
                           std::function<void(bool ok, const QImage& image)> done) = 0;
    // Exchanges started and not yet answered (tests wait for 0).
    virtual int pending() const = 0;
};

}  // namespace qv
