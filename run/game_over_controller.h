#pragma once
// The lost run's result screen: why the run ended, levels completed, score and stars.

#include "run/result_screen.h"

namespace quorvel {

class GameOverController : public ResultScreen {
public:
    static constexpr int kSoundFrame = 25;
    static constexpr int kStopFrame = 255;
    // Made by the run screen's initGameOver for every reason but "youwin"; plays at once.
    GameOverController(const QString& reason, int level, double score, int stars, const QString& user,
                       const QString& password, const QByteArray& snapshot);
    // The text shown for a reason; empty for a reason the screen does not know.
    static QString reasonText(const QString& reason);

    QString gameOverReason;
};

}  // namespace quorvel
