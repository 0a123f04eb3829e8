// The GPS-error screen.
#include "app/gps_error_screen.h"

#include "platform/app/app_control.h"
#include "platform/runtime.h"

namespace quorvel {

// Wires the exit button to play the click and quit; the handler is cleared before quitting, so a
// second tap does nothing.
GPSErrorScreen::GPSErrorScreen() : qv::MovieClip("GPSErrorScreen") {
    auto* exit = child<DisplayObject>("exit_btn");
    exit->setTapHandler([this, exit] {
        clickSound.play();
        exit->clearTapHandler();
        qv::rt().app().quit();
    });
}

}  // namespace quorvel
