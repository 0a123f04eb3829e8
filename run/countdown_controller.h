#pragma once
// The level clock: "MM:SS:HH" from the level's time limit, the 25-second moment and time over.

#include <cstdint>

#include "platform/sound/sound_system.h"
#include "platform/time/timer.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class CountdownController : public qv::MovieClip {
public:
    CountdownController();
    // The level's time limit and full-time text ("02:00:00"); neither starts nor stops the ticks.
    void setLevel(int level);
    // Starts the level's clock from now; on a ticking clock it only moves the start time.
    void initializeCountdown();
    // Stops the ticks; the text keeps its last value. Harmless when idle.
    void stopCountdown();
    bool ticking() const { return updateTimer.running(); }

    // Text of a remaining time r > 0 ms: two-digit minutes, seconds and hundredths.
    static QString calculateTime(std::int64_t remainingMs);

    std::int64_t timeLimit = 0;
    std::int64_t startTime = 0;
    bool secondsLeftPlayed = false;

private:
    void updateTime();
    void showText(const QString& text);
    qv::Timer updateTimer{100};
    qv::Sound secondsLeftSound{"SecondsLeftSound"};
};

}  // namespace quorvel
