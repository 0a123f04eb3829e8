// The update screen.
#include "app/upate_screen_controller.h"

#include "platform/app/app_control.h"
#include "platform/app/settings.h"
#include "platform/runtime.h"

namespace quorvel {

// Wires the update button to open the storePageAddress setting, read at each tap; the handler
// stays armed, so the button can be used again.
UpateScreenController::UpateScreenController() : qv::MovieClip("UpateScreenController") {
    child<DisplayObject>("update_btn")->setTapHandler([this] {
        clickSound.play();
        qv::rt().app().openUrl(qv::rt().settings().value("storePageAddress"), "_self");
    });
}

}  // namespace quorvel
