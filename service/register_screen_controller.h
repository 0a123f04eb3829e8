#pragma once
// The register window over the login window (its exchange comes with the account screens).

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class RegisterScreenController : public qv::MovieClip {
public:
    RegisterScreenController();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
