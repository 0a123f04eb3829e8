#pragma once
// The recover window over the login window (its exchange comes with the account screens).

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class RecoverScreenController : public qv::MovieClip {
public:
    RecoverScreenController();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
