#pragma once
// Shown at launch when location access is switched off: its one button quits the app.

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class GPSErrorScreen : public qv::MovieClip {
public:
    GPSErrorScreen();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
