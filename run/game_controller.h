#pragma once
// The run screen: GPS test, map, fix intake, levels, bonus star and the end of the run.
// (Public operations fixed here; the run's state fields live in the private section.)

#include <QString>

#include "app/screen_host.h"
#include "platform/timeline/movie_clip.h"

namespace quorvel {

class GameController : public qv::MovieClip, public ScreenHost {
public:
    GameController();
    ~GameController() override;
    // The GPS signal test passed: the run takes over (called by the test on its holder).
    void GPSReady() override;
    // Ends the run with a reason ("timeover", "tooslow", "toofast", "stopgame", "youwin").
    void initGameOver(const QString& reason) override;
    // Stops everything under way before Engine discards the run screen; no result screen.
    void killGame();
    // 25 seconds left: the star zoom is switched off for the rest of the level.
    void disableStar() override;
    bool gameFinished = false;
};

}  // namespace quorvel
