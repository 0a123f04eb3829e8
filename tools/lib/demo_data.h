#pragma once
// The demo account and players that the standalone game service starts with, for local play.

#include <QByteArray>
#include <QString>

namespace quorvel::dev {

class GameService;

inline constexpr const char* kDemoEmail = "demo@quorvel.test";
inline constexpr const char* kDemoPassword = "demo1234";
inline constexpr const char* kDemoName = "DemoRunner";

// A 480 x 480 JPEG map snapshot of a made-up run on the local tile server's streets: the level
// flags and breadcrumbs of the levels reached (1 to 5; 6 for a won run). The seed picks the route.
QByteArray demoMapPicture(int seed, int level = 3);

// Adds the demo account and a dozen players with games of the service's current month, each
// game with its stored map picture.
void seedDemoData(GameService& service);

}  // namespace quorvel::dev
