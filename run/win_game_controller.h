#pragma once
// The won run's result screen: five levels completed, score and stars.

#include "run/result_screen.h"

namespace quorvel {

class WinGameController : public ResultScreen {
public:
    static constexpr int kSoundFrame = 5;
    static constexpr int kStopFrame = 277;
    // Made by the run screen's initGameOver("youwin"); plays at once.
    WinGameController(int level, double score, int stars, const QString& user, const QString& password,
                      const QByteArray& snapshot);
};

}  // namespace quorvel
