#pragma once
// What the app and the headless driver set up alike before Engine starts: the game's name,
// default settings and the rule they must keep, the location source the settings choose.

#include <QString>
#include <memory>

#include "platform/app/settings.h"
#include "platform/location/location_source.h"

namespace quorvel {

// The window title, the app's name (its tile requests' user agent) and the keychain service the
// login is kept under.
inline constexpr char kGameName[] = "Quorvel";

// Local play: the local game service and tile server of tools/ on this machine.
void applyDefaultSettings(qv::Settings& s);
// Refuses a game service address that is neither https nor a loopback address: the password
// travels in its requests. Returns an error text or an empty string.
QString checkSettings(const qv::Settings& s);
// "device" (the phone's GPS) or "nmea:FILE" (a recorded track in real time); null and an error
// text when unknown.
std::unique_ptr<qv::LocationProvider> makeLocationProvider(const qv::Settings& s, QString* error = nullptr);

}  // namespace quorvel
