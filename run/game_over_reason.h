#pragma once
// Why a run ended, as the result screens and the game service know it.

#include <QString>

namespace quorvel::reason {
inline const QString kYouWin = "youwin";      // level 5 completed
inline const QString kTimeOver = "timeover";  // the countdown ran out
inline const QString kTooSlow = "tooslow";    // third speed warning in a row, walking
inline const QString kTooFast = "toofast";    // third speed warning in a row, driving
inline const QString kStopGame = "stopgame";  // stopped from the slide menu
}  // namespace quorvel::reason
