// The won run's result screen.
#include "run/win_game_controller.h"

namespace quorvel {

// Passes the finished run's values on to ResultScreen together with this screen's own sound, sound
// frame and stop frame, and adds no behaviour.
WinGameController::WinGameController(int level, double score, int stars, const QString& user, const QString& password,
                                     const QByteArray& snapshot)
    : ResultScreen("WinGameController", kSoundFrame, "WinSound", kStopFrame, level, score, stars, user, password,
                   snapshot) {}

}  // namespace quorvel
