// The login window (the exchange with the game service comes with the account screens).
#include "service/login_screen_controller.h"

namespace quorvel {

LoginScreenController::LoginScreenController() : qv::MovieClip("LoginScreenController") {
    child<DisplayObject>("close_btn")->setTapHandler([this] {
        clickSound.play();
        if (auto* h = hostOf(this)) h->closeLoginScreen();
    });
}

}  // namespace quorvel
