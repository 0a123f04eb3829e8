#pragma once
// The demo account and players that the standalone game service starts with, for local play.

#include <QByteArray>
#include <QString>

namespace quorvel::dev {

class GameService;

inline constexpr const char* kDemoEmail = "demo@quorvel.test";
inline constexpr const char* kDemoPassword = "demo1234";
inline constexpr const char* kDemoName = "DemoRunner";

// A plain 480 x 480 JPEG standing in for a map snapshot; the seed picks the colours.
QByteArray demoMapPicture(int seed);

// Adds the demo account and a dozen players with games of the service's current month, each
// game with its stored map picture.
void seedDemoData(GameService& service);

}  // namespace quorvel::dev
