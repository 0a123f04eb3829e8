#pragma once
// Shown when the game service wants a newer client: its one button opens the store page.

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class UpateScreenController : public qv::MovieClip {
public:
    UpateScreenController();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
