// The register window: for now only its close button.
#include "service/register_screen_controller.h"

#include "app/screen_host.h"

namespace quorvel {

RegisterScreenController::RegisterScreenController() : qv::MovieClip("RegisterScreenController") {
    child<DisplayObject>("windowClose_btn")->setTapHandler([this] {
        clickSound.play();
        if (auto* h = hostOf(this)) h->closeRegisterScreen();
    });
}

}  // namespace quorvel
