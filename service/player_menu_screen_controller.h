#pragma once
// The player menu: a welcome, the player's standing and the month's top players, the play
// button that starts a run and a button that opens the player's own profile.

#include "service/standing_screen.h"

namespace quorvel {

class PlayerMenuScreenController : public StandingScreen {
public:
    // Made by Engine at every loginComplete; reads the signed-in player from GlobalData.
    PlayerMenuScreenController();

private:
    // Arms the own-profile button once the standing has brought the player's id.
    void standingArrived() override;
    void onPlayClick();
    void onProfileClick();
};

}  // namespace quorvel
