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

}  // namespace qv
