// Placeholder run screen until the run lands: shows its symbol and does nothing else.
#include "run/game_controller.h"

namespace quorvel {
GameController::GameController() : qv::MovieClip("GameController") {}
GameController::~GameController() = default;
void GameController::GPSReady() {}
void GameController::initGameOver(const QString&) { gameFinished = true; }
void GameController::killGame() { gameFinished = true; }
void GameController::disableStar() {}
}  // namespace quorvel
