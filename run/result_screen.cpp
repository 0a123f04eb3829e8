// The result screens' shared construction and stop.
#include "run/result_screen.h"

namespace quorvel {

ResultScreen::ResultScreen(const QString& symbolName, int soundFrame, const QString& soundName, int stopFrame,
                           int level, double score_, int stars_, const QString& user_, const QString& password,
                           const QByteArray& snapshot)
    : qv::MovieClip(symbolName), levels(level), score(score_), stars(stars_), user(user_), mapPicByteArray(snapshot),
      password_(password) {
    addFrameScript(soundFrame, [this, soundName] {
        ownSound = qv::Sound(soundName);
        ownSound.play();
    });
    addStop(stopFrame);
}

void ResultScreen::killAll() {
    killed_ = true;
    countingTimer.stop();
    countingTimer.setHandler(nullptr);
}

}  // namespace quorvel
