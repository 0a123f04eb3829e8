#pragma once
// What the app and the headless driver set up alike before Engine starts: default settings,
// the location source the settings choose, and the library classes of the game.

#include <memory>

#include "platform/app/settings.h"
#include "platform/location/location_source.h"

namespace quorvel {

// Local play: the local game service and tile server of tools/ on this machine.
void applyDefaultSettings(qv::Settings& s);
// "device" (the phone's GPS) or "nmea:FILE" (a recorded track in real time); null when unknown.
std::unique_ptr<qv::LocationProvider> makeLocationProvider(const qv::Settings& s);
// Library symbols that have classes of their own.
void registerGameClasses();

}  // namespace quorvel
