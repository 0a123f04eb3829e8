#pragma once
// The password-recovery window over the login window: asks the game service to mail the
// player's password to an e-mail address, then shows its confirmation frame "sent".

#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace qv {
class TextField;
}

namespace quorvel {

class RecoverScreenController : public qv::MovieClip {
public:
    // Made by the login window, which places it at its own (0, 0). Holds frame 1 and wires the
    // close and submit buttons and the e-mail field's first tap.
    RecoverScreenController();

private:
    // Submit button: checks the field and sends the recovery request.
    void userExistCheck();
    // The recovery answer: "sent" moves the timeline to its confirmation frame for good.
    void recoverComplete(const qv::HttpResponse& response);
    void armSubmit();
    // Null on the confirmation frame, which holds neither the field nor the status line.
    qv::TextField* field(const char* name) const;

    qv::Sound clickSound{"Beep1Sound"};
    qv::Sound errorSound{"Beep3Sound"};
};

}  // namespace quorvel
