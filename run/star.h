#pragma once
// The bonus star animation shown over the run screen when the runner collects a star.

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class Star : public qv::MovieClip {
public:
    static constexpr int kSoundFrame = 5;
    static constexpr int kStopFrame = 110;
    // Plays from frame 1 once added; sounds on frame 5 and rests on frame 110. Touches pass
    // through it to the run screen below.
    Star();
    qv::Sound starSound;  // made on the sound frame
};

}  // namespace quorvel
