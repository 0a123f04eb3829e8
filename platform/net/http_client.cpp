// What every HTTP backend shares: the rule for where secrets may travel.
#include "platform/net/http_client.h"

#include <QHostAddress>

namespace qv {

bool isSecureOrLoopback(const QUrl& url) {
    if (url.scheme() == "https") return true;
    if (url.scheme() != "http") return false;
    QHostAddress addr;
    return url.host() == "localhost" || (addr.setAddress(url.host()) && addr.isLoopback());
}

bool mayBeSent(const HttpRequest& request) {
    return !request.carriesCredentials || isSecureOrLoopback(QUrl(request.url, QUrl::StrictMode));
}

}  // namespace qv
