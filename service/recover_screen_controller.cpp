// The recover window: for now only its close button.
#include "service/recover_screen_controller.h"

#include "app/screen_host.h"

namespace quorvel {

RecoverScreenController::RecoverScreenController() : qv::MovieClip("RecoverScreenController") {
    child<DisplayObject>("windowClose_btn")->setTapHandler([this] {
        clickSound.play();
        if (auto* h = hostOf(this)) h->closeRecoverScreen();
    });
}

}  // namespace quorvel
