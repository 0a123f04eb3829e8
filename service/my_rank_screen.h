#pragma once
// The rank screen after a run: the player's updated standing and the month's top players.

#include "app/screen_host.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class MyRankScreen : public qv::MovieClip, public ScreenHost {
public:
    MyRankScreen();
    // Stops the count-up before the result screen removes it.
    void killAll();
};

}  // namespace quorvel
