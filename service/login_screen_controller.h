#pragma once
// The login window: e-mail address and password, with registration and recovery.

#include "app/screen_host.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class LoginScreenController : public qv::MovieClip, public ScreenHost {
public:
    LoginScreenController();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
