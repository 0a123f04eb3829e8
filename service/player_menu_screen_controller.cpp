// The player menu (the standing and the top list come with the game service screens).
#include "service/player_menu_screen_controller.h"

#include "app/global_data.h"
#include "app/info_screen_controller.h"
#include "app/screen_host.h"
#include "platform/display/stage.h"
#include "platform/runtime.h"

namespace quorvel {

PlayerMenuScreenController::PlayerMenuScreenController() : qv::MovieClip("PlayerMenuScreenController") {
    qv::rt().stage().setTouchPointMode(true);
    if (auto* greeting = child<qv::TextField>("playerName_txt"))
        greeting->setText(GlobalData::loggedUser.value_or(QString()));
    auto* play = child<DisplayObject>("play_btn");
    play->setTapHandler([this, play] {
        clickSound.play();
        play->clearTapHandler();
        if (auto info = GlobalData::infoScreen.lock()) info->turnOffScreen();
        if (auto* h = hostOf(this)) h->playGame();
    });
}

void PlayerMenuScreenController::killAll() {}

}  // namespace quorvel
