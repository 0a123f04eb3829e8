#pragma once
// The registration window over the login window: player name, e-mail address and password
// (twice); on "created" it keeps the credentials, signs the player in and hands back.

#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace qv {
class TextField;
}

namespace quorvel {

class RegisterScreenController : public qv::MovieClip {
public:
    // Made by the login window, which places it at its own (0, 0). Wires the close and register
    // buttons; the fields keep their authored texts.
    RegisterScreenController();

private:
    // Register button: checks the fields and sends the registration (the button listens again
    // after a failed check or a refusal).
    void initRegistration();
    // The registration answer. "created" ends in registrationCompleted on the holder, which
    // removes this window: nothing of it is touched after that call.
    void registrationComplete(const qv::HttpResponse& response);
    void armRegister();
    void refuse(const QString& message);
    qv::TextField* field(const char* name) const;

    qv::Sound clickSound{"Beep1Sound"};
    qv::Sound errorSound{"Beep3Sound"};
};

}  // namespace quorvel
