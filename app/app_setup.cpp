// Shared set-up of the app and the headless driver.
#include "app/app_setup.h"

#include <QUrl>

#include "platform/location/make_location_provider.h"
#include "platform/net/http_client.h"

namespace quorvel {

void applyDefaultSettings(qv::Settings& s) {
    s.set("serverBaseAddress", "http://127.0.0.1:8642");
    s.set("webSiteAddress", "http://127.0.0.1:8642");
    s.set("socialPageAddress", "http://127.0.0.1:8642/social");
    s.set("storePageAddress", "market://details?id=game.quorvel");
    s.set("feedDialogAddress", "http://127.0.0.1:8642/feed");
    s.set("feedAppId", "000000000000000");
    s.set("mapTileAddress", "http://127.0.0.1:8643/tiles/{z}/{x}/{y}.png?key={key}");
    s.set("mapServiceKey", "");
    s.set("locationSource", "device");
}

QString checkSettings(const qv::Settings& s) {
    const QString server = s.value("serverBaseAddress");
    if (server.isEmpty()) return "serverBaseAddress is not set";
    const QUrl url(server);
    if (!url.isValid() || url.host().isEmpty()) return "serverBaseAddress is not an address: " + server;
    if (qv::isSecureOrLoopback(url)) return {};
    return "serverBaseAddress must use https (plain http is allowed on this machine's loopback only): " + url.scheme() +
           "://" + url.host();
}

std::unique_ptr<qv::LocationProvider> makeLocationProvider(const qv::Settings& s, QString* error) {
    // A recorded track replays at its recorded pace in the app, from its beginning each time a
    // run's GPS test begins to listen.
    return qv::makeLocationProvider(s.value("locationSource", "device"), qv::NmeaClock::QtSimulation, error,
                                    qv::ReplayStart::OnRestart);
}

}  // namespace quorvel
