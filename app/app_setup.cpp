// Shared set-up of the app and the headless driver.
#include "app/app_setup.h"

#include "platform/location/location_source_qt.h"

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

std::unique_ptr<qv::LocationProvider> makeLocationProvider(const qv::Settings& s) {
    // A recorded track replays at its recorded pace in the app.
    return qv::makeLocationProvider(s.value("locationSource", "device"), qv::NmeaClock::QtSimulation);
}

void registerGameClasses() {}

}  // namespace quorvel
