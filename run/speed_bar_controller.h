#pragma once
// The speed gauge and the fair-play check in windows of three accepted fixes.

#include <QString>
#include <memory>

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class SpeedBarController : public qv::MovieClip {
public:
    SpeedBarController();
    // Shows the speed (m/s) and judges it; may end the run through initGameOver on the holder
    // before it returns.
    void updateSpeed(double speed);

    // The speed cut to whole tenths toward zero (NaN gives 0), as tenths: 0.99 -> 9.
    static double cutTenths(double speed);
    // "0.9", "-0.5", capped at "9.9".
    static QString speedText(double tenths);
    // Target x of pointer and mask for a cut speed in tenths.
    static double pointerTarget(double tenths);

    static constexpr double maxSpeed = 5;
    static constexpr double pointerStartX = 237;
    static constexpr double minSpeedAllowed = 1;
    static constexpr double maxSpeedAllowed = 5;
    double pointerXPosition = 0;
    int checkCounter = 0;
    int tooSlowCount = 0;
    int tooFastCount = 0;
    int warningsCount = 3;
    QString warningType;
    std::shared_ptr<qv::MovieClip> tooSlowScreen_mc;
    std::shared_ptr<qv::MovieClip> tooFastScreen_mc;

private:
    void updateSpeedBar(double tenths);
    void cheaterCheck(double tenths);
    void giveWarning(bool tooSlow);
    void processWarnings(qv::MovieClip& panel);
    void slidePanel(const std::shared_ptr<qv::MovieClip>& panel);
    void removePanel(std::shared_ptr<qv::MovieClip>& panel);
    qv::Sound runFasterSound{"RunFasterSound"};
    qv::Sound tooFastSound{"TooFastSound"};
};

}  // namespace quorvel
