#pragma once
// The login window: e-mail address and password, prefilled with the last credentials used on
// this device, with buttons for registration and password recovery.

#include <memory>

#include "core/screen_host.h"
#include "platform/net/http_client.h"
#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace qv {
class TextField;
}

namespace quorvel {

class RegisterScreenController;
class RecoverScreenController;

class LoginScreenController : public qv::MovieClip, public RegisterHolder, public RecoverHolder {
public:
    LoginScreenController();
    ~LoginScreenController() override;

    // Callbacks of the registration and recovery windows it holds; each removes the caller.
    void closeRegisterScreen() override;
    void registrationCompleted() override;  // then loginComplete on the holder
    void closeRecoverScreen() override;

    std::shared_ptr<RegisterScreenController> registerScreen_mc;
    std::shared_ptr<RecoverScreenController> recoverScreen_mc;

private:
    void userExistCheck();
    void checkFieldsAndSend();
    void authenticationComplete(const qv::HttpResponse& response);
    void armLogin();
    void clearOnFirstTap(qv::TextField* field, bool password);
    qv::TextField* username();
    qv::TextField* password();
    qv::TextField* status();
    qv::Sound clickSound{"Beep1Sound"};
    qv::Sound errorSound{"Beep3Sound"};
    bool passwordTouched_ = false;
    bool prefillPending_ = false;      // the stored password has not come from protected storage yet
    bool loginAwaitsPrefill_ = false;  // the login button was tapped meanwhile
};

}  // namespace quorvel
