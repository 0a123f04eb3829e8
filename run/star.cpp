// The bonus star animation: its sound frame and its resting frame.
#include "run/star.h"

namespace quorvel {

Star::Star() : qv::MovieClip("Star") {
    // The clip stays on the run screen after its animation, so it must never take a tap meant
    // for the map's buttons.
    setMouseEnabled(false);
    addFrameScript(kSoundFrame, [this] {
        starSound = qv::Sound("StarSound");
        starSound.play();
    });
    addStop(kStopFrame);
}

}  // namespace quorvel
