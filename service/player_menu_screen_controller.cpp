// The player menu.
#include "service/player_menu_screen_controller.h"

#include "core/global_data.h"
#include "core/info_screen_controller.h"
#include "platform/display/text_field.h"
#include "service/service_answer.h"

namespace quorvel {

// Greets the signed-in player, asks for the standing and arms its buttons in two stages. Play is
// armed at once, while the profile button waits for standingArrived, because its handler needs the
// id from the first standing row.
PlayerMenuScreenController::PlayerMenuScreenController()
    : StandingScreen(QStringLiteral("PlayerMenuScreenController")) {
    if (auto* welcome = child<qv::TextField>(QStringLiteral("welcome_txt")))
        welcome->setText(QStringLiteral("HELLO ") + GlobalData::loggedUser.value_or(QString()).toUpper() +
                         QStringLiteral("!"));
    if (auto* play = childByName(QStringLiteral("play_btn"))) play->setTapHandler([this] { onPlayClick(); });
    getMyRankingData();
}

void PlayerMenuScreenController::onPlayClick() {
    clickSound.play();
    if (auto info = GlobalData::infoScreen.lock()) info->turnOffScreen();
    // Disarmed before the holder is called, so a further tap cannot start a second run.
    if (auto* play = childByName(QStringLiteral("play_btn"))) play->clearTapHandler();
    // Engine stops and removes this menu inside the call: nothing of it is touched afterwards.
    if (auto* h = hostOf<PlayerMenuHolder>(this)) h->playGame();
}

void PlayerMenuScreenController::standingArrived() {
    if (auto* profile = childByName(QStringLiteral("profile_btn")))
        profile->setTapHandler([this] { onProfileClick(); });
}

// front() needs a filled array; the button is armed only in standingArrived, so no tap gets here
// before the standing.
void PlayerMenuScreenController::onProfileClick() { openPlayerProfile(textToNumber(myRankDataArray.front().playerID)); }

}  // namespace quorvel
