#pragma once
// The player menu: the player's standing, the month's top players and the play button.

#include "platform/sound/sound_system.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class PlayerMenuScreenController : public qv::MovieClip {
public:
    PlayerMenuScreenController();
    // Stops the count-up before Engine removes the menu.
    void killAll();

private:
    qv::Sound clickSound{"Beep1Sound"};
};

}  // namespace quorvel
